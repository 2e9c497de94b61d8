// The Windows web view's drop script: drags of files from the system are
// taken before the page's handlers and reported to the host with the cursor
// in physical pixels, the dropped files attached; no drop of files ever
// falls through to the browser, whose default is to open the file in place
// of the page.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import path from 'node:path'
import { describe, test } from 'node:test'
import vm from 'node:vm'

const outDir = process.env.QUENORA_PAGE_SCRIPTS_DIR
if (!outDir) throw new Error('QUENORA_PAGE_SCRIPTS_DIR must be set; run `ctest -R page_scripts`')
const script = (name) => fs.readFileSync(path.join(outDir, name), 'utf8')

// A top-level document (or a child frame) with the script installed, an
// element of the page with a handler of its own for every drag event, and
// the host's message channel. Events go as the DOM sends them to an
// element: the window's capture listeners, the element's, then the
// window's bubbling listeners; stopping propagation ends the walk.
function createPage(name, { frame = false, scale = 1.5 } = {}) {
  const windowListeners = []
  const page = { posted: [], pageSaw: [], pageDropEffect: null }
  const webview = {
    postMessage: (text) => page.posted.push({ text }),
    postMessageWithAdditionalObjects: (text, objects) =>
      page.posted.push({ text, files: Array.from(objects) })
  }
  const sandbox = {
    chrome: { webview },
    devicePixelRatio: scale,
    addEventListener: (type, fn, capture) => windowListeners.push({ type, fn, capture: !!capture })
  }
  const context = vm.createContext(sandbox)
  vm.runInContext('globalThis.window = globalThis', context)
  vm.runInContext(frame ? 'globalThis.top = {}' : 'globalThis.top = globalThis', context)
  vm.runInContext(script(name), context)

  // The page's element handler: it records what it sees and, when told to,
  // accepts a drag over it with its own drop effect.
  const elementHandler = (e) => {
    page.pageSaw.push(e.type)
    if (page.pageDropEffect && e.type === 'dragover') {
      e.preventDefault()
      e.dataTransfer.dropEffect = page.pageDropEffect
    }
  }
  // Dispatches a drag event; `types` as the browser lists them.
  page.drag = (type, { x = 0, y = 0, types = ['Files'], files = [] } = {}) => {
    let stopped = false
    const dataTransfer = { types, files, dropEffect: 'none' }
    const event = {
      type,
      clientX: x,
      clientY: y,
      dataTransfer,
      defaultPrevented: false,
      preventDefault() {
        this.defaultPrevented = true
      },
      stopPropagation() {
        stopped = true
      },
      stopImmediatePropagation() {
        stopped = true
      }
    }
    const run = (capture) => {
      for (const l of windowListeners) {
        if (stopped) return
        if (l.type === type && l.capture === capture) l.fn(event)
      }
    }
    run(true)
    if (!stopped) elementHandler(event)
    run(false)
    return { prevented: event.defaultPrevented, dropEffect: dataTransfer.dropEffect }
  }
  return page
}

const file = (name) => ({ name })

describe('drops taken by the window', () => {
  test('a drag of files is reported, taken and kept from the page', () => {
    const page = createPage('webview2-drop-on.js')
    const enter = page.drag('dragenter', { x: 10, y: 20 })
    const over = page.drag('dragover', { x: 11.2, y: 21 })
    const drop = page.drag('drop', { x: 30, y: 40, files: [file('a.txt'), file('b.txt')] })
    for (const seen of [enter, over, drop]) {
      assert.equal(seen.prevented, true, 'the browser does not act on it')
      assert.equal(seen.dropEffect, 'copy')
    }
    assert.deepEqual(page.pageSaw, [], "the page's own handlers see no file drag")
    assert.deepEqual(page.posted, [
      { text: 'quenora:drag enter 15 30' },
      { text: 'quenora:drag over 17 32' },
      { text: 'quenora:drag drop 45 60', files: [file('a.txt'), file('b.txt')] }
    ])
  })

  test('moving between elements is one enter and, on leaving the page, one leave', () => {
    const page = createPage('webview2-drop-on.js', { scale: 1 })
    page.drag('dragenter', { x: 1, y: 1 })
    page.drag('dragenter', { x: 2, y: 2 }) // a child, entered before its parent is left
    page.drag('dragleave', { x: 2, y: 2 })
    page.drag('dragleave', { x: 0, y: 0 })
    assert.deepEqual(
      page.posted.map((m) => m.text),
      ['quenora:drag enter 1 1', 'quenora:drag leave 0 0']
    )
    assert.deepEqual(page.pageSaw, [])
  })

  test("other drags (text, elements of the page) stay the page's", () => {
    const page = createPage('webview2-drop-on.js')
    const over = page.drag('dragover', { types: ['text/plain'] })
    const drop = page.drag('drop', { types: ['text/plain'] })
    assert.equal(over.prevented, false)
    assert.equal(drop.prevented, false)
    assert.deepEqual(page.pageSaw, ['dragover', 'drop'])
    assert.deepEqual(page.posted, [])
  })

  test('in a child frame a drop of files is taken without a report', () => {
    const page = createPage('webview2-drop-on.js', { frame: true })
    assert.equal(page.drag('dragover').prevented, true)
    assert.equal(page.drag('drop', { files: [file('a.txt')] }).prevented, true)
    assert.deepEqual(page.posted, [])
  })
})

describe('drops left to the page', () => {
  test('a drop of files the page does not accept is refused, not opened', () => {
    const page = createPage('webview2-drop-off.js')
    const over = page.drag('dragover')
    assert.equal(over.prevented, true)
    assert.equal(over.dropEffect, 'none')
    assert.equal(page.drag('drop', { files: [file('a.txt')] }).prevented, true)
    assert.deepEqual(page.pageSaw, ['dragover', 'drop'], 'the page sees every event')
    assert.deepEqual(page.posted, [])
  })

  test('a page that accepts the drag keeps its own drop effect and gets the drop', () => {
    const page = createPage('webview2-drop-off.js')
    page.pageDropEffect = 'move'
    const over = page.drag('dragover')
    assert.equal(over.prevented, true)
    assert.equal(over.dropEffect, 'move', 'left as the page set it')
    page.drag('drop', { files: [file('a.txt')] })
    assert.deepEqual(page.pageSaw, ['dragover', 'drop'])
    assert.deepEqual(page.posted, [])
  })
})
