// A stub page for running the rendered page scripts in a `vm` context.
//
// The scripts come from render_page_scripts (see tests.cmake):
//   QUENORA_PAGE_SCRIPTS_DIR     its output directory
//   QUENORA_RENDER_PAGE_SCRIPTS  the executable, for generated event scripts
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import vm from 'node:vm'

const outDir = process.env.QUENORA_PAGE_SCRIPTS_DIR
const renderer = process.env.QUENORA_RENDER_PAGE_SCRIPTS
if (!outDir || !renderer) {
  throw new Error(
    'QUENORA_PAGE_SCRIPTS_DIR and QUENORA_RENDER_PAGE_SCRIPTS must be set; run `ctest -R page_scripts`'
  )
}

export const LISTENERS_FUNCTION = '__internal_unstable_listeners_function_id__'
export const LISTENERS_OBJECT = '__internal_unstable_listeners_object_id__'

const read = (...parts) => fs.readFileSync(path.join(outDir, ...parts), 'utf8')

export const shim = read('shim.js')

export function variant(name = 'webview') {
  const manifest = JSON.parse(read(name, 'manifest.json'))
  return {
    invokeKey: manifest.invokeKey,
    scripts: manifest.scripts.map((file) => ({ file, text: read(name, file) }))
  }
}

export const part = (name) => read('parts', `${name}.js`)

// One generated event-bus script (listen, deliver or unregister).
export const generate = (...args) =>
  execFileSync(renderer, args.map(String), { encoding: 'utf8' })

// A fetch reply. `body` is a string or an array of byte values; `headers`
// lists exactly the response headers (no defaults are added).
export function reply({ headers = {}, body = '' } = {}) {
  const h = new Headers(headers)
  const bytes = typeof body === 'string' ? new TextEncoder().encode(body) : Uint8Array.from(body)
  return {
    headers: h,
    json: async () => JSON.parse(new TextDecoder().decode(bytes)),
    text: async () => new TextDecoder().decode(bytes),
    arrayBuffer: async () => bytes.slice().buffer
  }
}

export const jsonReply = (value, response = 'ok') =>
  reply({
    headers: { 'Content-Type': 'application/json', 'Kavra-Response': response },
    body: JSON.stringify(value)
  })

// Lets pending promise chains and fetch stubs run to completion.
export async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setImmediate(resolve))
}

// Copies a value out of the page's realm into plain test-realm data.
export const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)))

// Builds a page. `scripts` are run in order after the message shim; by default
// the full list of the "webview" variant.
export function createPage({ scripts = variant().scripts.map((s) => s.text) } = {}) {
  const page = {
    requests: [],
    posted: [],
    console: { log: [], warn: [], error: [] },
    timers: [],
    now: 0,
    nextRandom: 1000,
    listeners: {},
    // Programmable fetch answer: request -> reply (or throws / rejects).
    respond: () => jsonReply(null)
  }

  const sandbox = {
    console: {
      log: (...a) => page.console.log.push(a),
      warn: (...a) => page.console.warn.push(a),
      error: (...a) => page.console.error.push(a)
    },
    crypto: {
      getRandomValues(array) {
        for (let i = 0; i < array.length; i++) array[i] = page.nextRandom++
        return array
      }
    },
    setTimeout(fn, delay = 0) {
      const timer = { fn, at: page.now + delay, delay }
      page.timers.push(timer)
      return timer
    },
    clearTimeout(timer) {
      page.timers = page.timers.filter((t) => t !== timer)
    },
    async fetch(url, init = {}) {
      const request = {
        url,
        method: init.method,
        headers: Object.fromEntries(new Headers(init.headers)),
        body: init.body
      }
      page.requests.push(request)
      return page.respond(request)
    },
    Headers,
    chrome: { webview: { postMessage: (s) => page.posted.push(s) } },
    document: {
      addEventListener(type, fn) {
        ;(page.listeners[type] ||= []).push(fn)
      }
    }
  }
  const context = vm.createContext(sandbox)
  page.run = (code) => vm.runInContext(code, context)
  page.window = page.run('globalThis.window = globalThis; globalThis.self = globalThis')
  page.run('globalThis.HTMLElement = class HTMLElement {}')
  page.internals = () => page.window.__KAVRA_INTERNALS__

  // Runs due timers up to `ms` from now, in time order.
  page.advance = (ms) => {
    const end = page.now + ms
    for (;;) {
      const due = page.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0]
      if (!due) break
      page.timers = page.timers.filter((t) => t !== due)
      page.now = due.at
      due.fn()
    }
    page.now = end
  }

  // A stub DOM element of the page's realm: an HTMLElement unless `html` is false.
  page.element = (tagName, attributes = {}, { html = true } = {}) => {
    const element = html ? new page.window.HTMLElement() : {}
    element.tagName = tagName
    element.getAttribute = (name) => (name in attributes ? attributes[name] : null)
    element.hasAttribute = (name) => name in attributes
    return element
  }

  page.run(shim)
  for (const script of scripts) page.run(script)
  return page
}
