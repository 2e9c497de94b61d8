// The Windows web view's drop script: drags of files from the system are
// taken before the page's handlers and reported to the host with the cursor
// in physical pixels, the dropped files attached; no drop of files ever
// falls through to the browser, whose default is to open the file in place
// of the page. Nor does a link or text dragged in from another program,
// which the browser would open in place of the page where the page takes
// no drop; the page's own drags and drops into text fields are the page's.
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
  page.drag = (
    type,
    { x = 0, y = 0, types = ['Files'], files = [], target = { tagName: 'DIV' } } = {}
  ) => {
    let stopped = false
    const dataTransfer = { types, files, dropEffect: 'none' }
    const event = {
      type,
      clientX: x,
      clientY: y,
      target,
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

  test("the page's own drags stay the page's", () => {
    const page = createPage('webview2-drop-on.js')
    const types = ['text/plain', 'text/uri-list']
    page.drag('dragstart', { types })
    const over = page.drag('dragover', { types })
    const drop = page.drag('drop', { types })
    page.drag('dragend', { types })
    assert.equal(over.prevented, false)
    assert.equal(drop.prevented, false)
    assert.deepEqual(page.pageSaw, ['dragstart', 'dragover', 'drop', 'dragend'])
    assert.deepEqual(page.posted, [])
    // Once it ended, a drag from outside is one again.
    assert.equal(page.drag('dragover', { types }).prevented, true)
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

// A link or text dragged in from another program: the browser opens a link
// dropped where the page takes no drop, whatever the window's setting.
describe('links and text from outside the page', () => {
  const kinds = [
    { what: 'a link', types: ['text/uri-list', 'text/plain'] },
    { what: 'text', types: ['text/plain'] }
  ]
  for (const name of ['webview2-drop-on.js', 'webview2-drop-off.js']) {
    for (const { what, types } of kinds) {
      test(`${what} (${name}): refused where the page takes no drop`, () => {
        const page = createPage(name)
        const over = page.drag('dragover', { types })
        assert.equal(over.prevented, true)
        assert.equal(over.dropEffect, 'none', 'no drop happens')
        // Were it dropped all the same, the browser would not act on it.
        assert.equal(page.drag('drop', { types }).prevented, true)
        assert.deepEqual(page.pageSaw, ['dragover', 'drop'], 'the page sees every event')
        assert.deepEqual(page.posted, [], 'no drag of files')
      })

      test(`${what} (${name}): typed into a text field, as the browser does`, () => {
        for (const target of [
          { tagName: 'INPUT' },
          { tagName: 'TEXTAREA' },
          { tagName: 'DIV', isContentEditable: true }
        ]) {
          const page = createPage(name)
          const over = page.drag('dragover', { types, target })
          const drop = page.drag('drop', { types, target })
          assert.equal(over.prevented, false, target.tagName)
          assert.equal(drop.prevented, false, target.tagName)
        }
        const page = createPage(name)
        const target = { tagName: 'INPUT', readOnly: true }
        assert.equal(page.drag('dragover', { types, target }).prevented, true, 'not a read-only one')
      })

      test(`${what} (${name}): a page that takes it gets the drop, and nothing more happens`, () => {
        const page = createPage(name)
        page.pageDropEffect = 'copy'
        const over = page.drag('dragover', { types })
        assert.equal(over.prevented, true)
        assert.equal(over.dropEffect, 'copy', 'left as the page set it')
        const drop = page.drag('drop', { types })
        assert.deepEqual(page.pageSaw, ['dragover', 'drop'])
        assert.equal(drop.prevented, true, 'the browser does not open it after the page')
      })
    }
  }
})
