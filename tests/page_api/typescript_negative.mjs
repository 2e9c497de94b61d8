// The negative check of the page declarations: examples/page-api/wrong-calls.ts
// with its @ts-expect-error directives taken out must fail to type-check,
// with errors on exactly the lines the directives marked (and nowhere else).
//
//   node typescript_negative.mjs <tsc> <declarations.d.ts> <wrong-calls.ts> <scratch dir>
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'

const [tsc, declarations, source, scratch] = process.argv.slice(2)
mkdirSync(scratch, { recursive: true })

const lines = readFileSync(source, 'utf8').split('\n')
const marked = new Set()
const stripped = lines.map((line, i) => {
  if (line.trim() !== '// @ts-expect-error') return line
  marked.add(i + 2) // the line after the directive, counted from 1
  return line.replace('// @ts-expect-error', '//')
})
if (marked.size === 0) {
  console.error(`${source}: no @ts-expect-error directive`)
  process.exit(1)
}
const file = path.join(scratch, 'wrong-calls.ts')
writeFileSync(file, stripped.join('\n'))
writeFileSync(path.join(scratch, 'tsconfig.json'), JSON.stringify({
  compilerOptions: {
    target: 'es2020', module: 'es2020', lib: ['es2020', 'dom'], strict: true, noEmit: true,
    types: []
  },
  files: [path.resolve(declarations), file]
}))

let output = ''
let failed = false
try {
  output = execFileSync(tsc, ['--pretty', 'false', '-p', scratch], { encoding: 'utf8' })
} catch (e) {
  failed = true
  output = String(e.stdout)
}
const errorLines = new Set()
for (const m of output.matchAll(/wrong-calls\.ts\((\d+),\d+\): error/g)) errorLines.add(Number(m[1]))

const missing = [...marked].filter((n) => !errorLines.has(n))
const unexpected = [...errorLines].filter((n) => !marked.has(n))
if (!failed || missing.length || unexpected.length) {
  console.error(output)
  console.error(`type-checked: ${!failed}; marked lines without an error: ${missing}; ` +
    `errors on unmarked lines: ${unexpected}`)
  process.exit(1)
}
console.log(`${marked.size} wrong calls refused`)
