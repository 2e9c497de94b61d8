// The negative check of a set of page declarations: every line after a
// `// @ts-expect-error` directive of the wrong-calls file must fail to
// type-check, each one on its own. For each directive the check writes a copy
// of the file with that one directive taken out (the others stay, so the
// other wrong lines stay quiet), and type-checks all copies in one program
// under the given tsconfig (its options and its other files): each copy must
// have errors on exactly the line its directive marked, and nowhere else, and
// no other file may have any. So one wrong call that stops failing cannot hide
// behind another one's error, and an error anywhere else is caught too.
//
//   node typescript_negative.mjs <tsc> <tsconfig.json> <wrong-calls.ts> <scratch dir>
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'

const [tsc, config, source, scratch] = process.argv.slice(2)
rmSync(scratch, { recursive: true, force: true })
mkdirSync(scratch, { recursive: true })

const configDir = path.dirname(path.resolve(config))
const { compilerOptions = {}, files = [] } = JSON.parse(readFileSync(config, 'utf8'))
const options = { ...compilerOptions, noEmit: true }
if (options.baseUrl) options.baseUrl = path.resolve(configDir, options.baseUrl)
const others = files
  .map((f) => path.resolve(configDir, f))
  .filter((f) => f !== path.resolve(source))

const lines = readFileSync(source, 'utf8').split('\n')
const directives = []
lines.forEach((line, i) => {
  if (line.trim() === '// @ts-expect-error') directives.push(i)
})
if (directives.length === 0) {
  console.error(`${source}: no @ts-expect-error directive`)
  process.exit(1)
}

// One copy per directive, named after the marked line (counted from 1).
const base = path.basename(source, '.ts')
const copies = directives.map((at) => {
  const copy = lines.slice()
  copy[at] = copy[at].replace('// @ts-expect-error', '//')
  const file = path.join(scratch, `${base}.line${at + 2}.ts`)
  writeFileSync(file, copy.join('\n'))
  return { file, line: at + 2, errors: new Set() }
})
writeFileSync(path.join(scratch, 'tsconfig.json'), JSON.stringify({
  compilerOptions: options,
  files: [...others, ...copies.map((c) => c.file)]
}))

let output = ''
try {
  output = execFileSync(tsc, ['--pretty', 'false', '-p', scratch], { encoding: 'utf8' })
} catch (e) {
  output = String(e.stdout)
}
const stray = []
for (const m of output.matchAll(/^(.+?)\((\d+),\d+\): error/gm)) {
  const copy = copies.find((c) => path.resolve(m[1]) === c.file)
  if (copy) copy.errors.add(Number(m[2]))
  else stray.push(m[0])
}
// A failure that names no file (a bad option, a missing file).
if (/^error/m.test(output)) stray.push(output.match(/^error.*$/m)[0])

let failed = stray.length > 0
for (const copy of copies) {
  const quiet = !copy.errors.has(copy.line)
  const elsewhere = [...copy.errors].filter((n) => n !== copy.line)
  if (quiet || elsewhere.length) {
    failed = true
    console.error(`${path.basename(source)}:${copy.line}: ` +
      (quiet ? 'type-checks on its own' : `also errors on lines ${elsewhere}`) +
      `: ${lines[copy.line - 1].trim()}`)
  }
}
if (failed) {
  console.error(output)
  if (stray.length) console.error(`errors outside the wrong lines: ${stray.join('; ')}`)
  process.exit(1)
}
console.log(`${copies.length} wrong calls refused, each on its own`)
