// The package's declarations under tsc: checks/right.ts must type-check,
// and checks/wrong.ts with its @ts-expect-error directives taken out must
// fail on exactly the lines they marked (and nowhere else).
//
//   node typecheck.mjs <tsc> <scratch dir>
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const [tsc, scratch] = process.argv.slice(2)
const here = path.dirname(fileURLToPath(import.meta.url))
const src = path.join(here, '..', 'src')
mkdirSync(scratch, { recursive: true })

function check(files) {
  writeFileSync(path.join(scratch, 'tsconfig.json'), JSON.stringify({
    compilerOptions: {
      target: 'es2022', module: 'es2022', moduleResolution: 'node', lib: ['es2022', 'dom'],
      strict: true, noEmit: true, types: [], baseUrl: '.',
      paths: {
        '@brevalon/quenora-api': [path.join(src, 'index.d.ts')],
        '@brevalon/quenora-api/mock': [path.join(src, 'mock.d.ts')]
      }
    },
    files
  }))
  try {
    execFileSync(tsc, ['--pretty', 'false', '-p', scratch], { encoding: 'utf8' })
    return { failed: false, output: '' }
  } catch (e) {
    return { failed: true, output: String(e.stdout) }
  }
}

const right = check([path.join(here, 'right.ts')])
if (right.failed) {
  console.error(right.output)
  console.error('checks/right.ts does not type-check')
  process.exit(1)
}

const lines = readFileSync(path.join(here, 'wrong.ts'), 'utf8').split('\n')
const marked = new Set()
const stripped = lines.map((line, i) => {
  if (line.trim() !== '// @ts-expect-error') return line
  marked.add(i + 2) // the line after the directive, counted from 1
  return line.replace('// @ts-expect-error', '//')
})
const file = path.join(scratch, 'wrong.ts')
writeFileSync(file, stripped.join('\n'))
const wrong = check([file])
const errorLines = new Set()
for (const m of wrong.output.matchAll(/wrong\.ts\((\d+),\d+\): error/g)) errorLines.add(Number(m[1]))
const missing = [...marked].filter((n) => !errorLines.has(n))
const unexpected = [...errorLines].filter((n) => !marked.has(n))
if (marked.size === 0 || !wrong.failed || missing.length || unexpected.length) {
  console.error(wrong.output)
  console.error(`marked lines without an error: ${missing}; errors on unmarked lines: ${unexpected}`)
  process.exit(1)
}
console.log(`right uses type-check; ${marked.size} wrong uses refused`)
