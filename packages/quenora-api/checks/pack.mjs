// The packed tarball: `npm pack` makes it with exactly the package's files
// and the product's version, and an app that has it in node_modules imports
// both entry points by the package's name, type-checks them with tsc (with
// the package's own declarations, found through its manifest) and runs
// against the test double.
//
//   node pack.mjs <npm> <tsc> <scratch dir>
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

import { version } from '../src/generated/rows.js'

const [npm, tsc, scratch] = process.argv.slice(2)
const here = path.dirname(fileURLToPath(import.meta.url))
const pkg = path.join(here, '..')
rmSync(scratch, { recursive: true, force: true })
mkdirSync(scratch, { recursive: true })

// Nothing leaves the machine: npm pack reads only the folder; its cache and
// notices stay in the scratch folder.
const env = {
  ...process.env,
  npm_config_cache: path.join(scratch, 'cache'),
  npm_config_update_notifier: 'false',
  npm_config_fund: 'false',
  npm_config_audit: 'false',
  npm_config_offline: 'true'
}
const [packed] = JSON.parse(
  execFileSync(npm, ['pack', '--json', '--pack-destination', scratch], { cwd: pkg, env, encoding: 'utf8' })
)
assert.equal(packed.name, '@brevalon/quenora-api')
assert.equal(packed.version, version, 'the package has the product version')
const files = packed.files.map((f) => f.path).sort()
assert.deepEqual(files, [
  'README.md',
  'package.json',
  'src/core.js',
  'src/events.js',
  'src/generated/commands.d.ts',
  'src/generated/commands.js',
  'src/generated/rows.js',
  'src/index.d.ts',
  'src/index.js',
  'src/mock.d.ts',
  'src/mock.js',
  'src/resources.js'
])

const app = path.join(scratch, 'app')
const installed = path.join(app, 'node_modules', '@brevalon')
mkdirSync(installed, { recursive: true })
execFileSync('tar', ['-xzf', path.join(scratch, packed.filename), '-C', installed])
execFileSync('mv', [path.join(installed, 'package'), path.join(installed, 'quenora-api')])
writeFileSync(path.join(app, 'package.json'), '{ "type": "module", "private": true }\n')
writeFileSync(
  path.join(app, 'use.mjs'),
  `import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { commands, isInShell, listen, NotInShellError } from '@brevalon/quenora-api'
import { installMock } from '@brevalon/quenora-api/mock'

assert.equal(isInShell(), false)
await assert.rejects(commands.app.version(), NotInShellError)
const mock = installMock({ handlers: { 'plugin:app|version': () => 'from the double' } })
assert.equal(await commands.app.version(), 'from the double')
const seen = []
const unlisten = await listen('kavra://focus', (e) => seen.push(e.event))
mock.emit('kavra://focus', null)
await unlisten()
assert.deepEqual(seen, ['kavra://focus'])
mock.uninstall()
const manifest = createRequire(import.meta.url)('@brevalon/quenora-api/package.json')
console.log(manifest.name + ' ' + manifest.version)
`
)
// The same imports in TypeScript, resolved as a bundler or an older
// TypeScript project does (the manifest's types and typesVersions) and as
// Node does (its exports).
writeFileSync(
  path.join(app, 'use.ts'),
  `import { commands, listen, type PhysicalSize } from '@brevalon/quenora-api'
import { installMock, type Mock } from '@brevalon/quenora-api/mock'

export async function use(): Promise<PhysicalSize> {
  const mock: Mock = installMock({ handlers: { 'plugin:window|inner_size': () => ({ width: 1, height: 2 }) } })
  await listen('kavra://resize', (e) => e.payload.width)
  const size = await commands.window.innerSize()
  mock.uninstall()
  return size
}
`
)
for (const moduleResolution of ['node', 'node16']) {
  writeFileSync(
    path.join(app, 'tsconfig.json'),
    JSON.stringify({
      compilerOptions: {
        target: 'es2022', module: moduleResolution === 'node' ? 'es2022' : 'node16', moduleResolution,
        lib: ['es2022', 'dom'], strict: true, noEmit: true, types: []
      },
      files: ['use.ts']
    })
  )
  try {
    execFileSync(tsc, ['--pretty', 'false', '-p', app], { encoding: 'utf8' })
  } catch (e) {
    console.error(String(e.stdout))
    throw new Error(`the installed package does not type-check with moduleResolution ${moduleResolution}`)
  }
}
const out = execFileSync(process.execPath, ['use.mjs'], { cwd: app, encoding: 'utf8' })
assert.equal(out.trim(), `@brevalon/quenora-api ${version}`)
console.log(`${packed.filename}: ${files.length} files, installs and runs`)
