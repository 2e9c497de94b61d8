// The window group's drag-region script: which presses move or maximise the
// window.
import assert from 'node:assert/strict'
import { test } from 'node:test'

import { createPage, reply, settle } from './harness.mjs'

const DRAG = 'http://ipc.localhost/plugin%3Awindow%7Cstart_dragging'
const MAXIMIZE = 'http://ipc.localhost/plugin%3Awindow%7Cinternal_toggle_maximize'
const ATTR = 'data-kavra-drag-region'

// Composed-path entries, target first: [tagName, attributes], or 'text' /
// 'svg' for objects that are not HTML elements.
const region = (value, tag = 'DIV') => [tag, { [ATTR]: value }]
const div = (attributes = {}) => ['DIV', attributes]

const cases = [
  // [name, path, expected for a single press]
  ['target marked empty', [region(''), div()], DRAG],
  ['target marked true', [region('true'), div()], DRAG],
  ['child of an element marked empty', [div(), region('')], null],
  ['child of an element marked true', [div(), region('true')], null],
  ['child of an element marked deep', [div(), div(), region('deep')], DRAG],
  ['button inside deep', [['BUTTON', {}], region('deep')], null],
  ['button marked true inside deep', [region('true', 'BUTTON'), region('deep')], DRAG],
  ['span inside a link inside deep', [['SPAN', {}], ['A', {}], region('deep')], null],
  ...['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'].map((tag) => [
    `${tag} inside deep`,
    [[tag, {}], region('deep')],
    null
  ]),
  ['contenteditable inside deep', [div({ contenteditable: '' }), region('deep')], null],
  ['contenteditable=false inside deep', [div({ contenteditable: 'false' }), region('deep')], DRAG],
  ['tabindex=0 inside deep', [div({ tabindex: '0' }), region('deep')], null],
  ['tabindex=-1 inside deep', [div({ tabindex: '-1' }), region('deep')], DRAG],
  ...['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'].map((role) => [
    `role=${role} inside deep`,
    [div({ role }), region('deep')],
    null
  ]),
  ['role=presentation inside deep', [div({ role: 'presentation' }), region('deep')], DRAG],
  ['false stops the walk', [div(), region('false'), region('deep')], null],
  ['false on the target', [region('false'), region('deep')], null],
  ['other values continue outward', [region('maybe'), region('deep')], DRAG],
  ['other values alone', [region('maybe'), div()], null],
  ['no attribute anywhere', [div(), div()], null],
  ['non-HTML entries are skipped', ['svg', region('deep')], DRAG],
  ['a non-HTML target is not the marked element', ['text', region('true')], null],
  ['an unmarked ancestor button ends the walk first', [div(), ['BUTTON', {}], region('deep')], null],
  ['empty path', [], null]
]

function press(page, entries, { button = 0, detail = 1 } = {}) {
  const path = entries.map((entry) =>
    typeof entry === 'string' ? page.element(entry.toUpperCase(), {}, { html: false }) : page.element(...entry)
  )
  const event = {
    button,
    detail,
    clientX: 10,
    clientY: 20,
    target: path[0],
    composedPath: () => path,
    prevented: false,
    stopped: false,
    preventDefault() {
      this.prevented = true
    },
    stopImmediatePropagation() {
      this.stopped = true
    }
  }
  for (const listener of page.listeners.mousedown) listener(event)
  return event
}

test('installs one mousedown listener and no mouseup listener', () => {
  const page = createPage()
  assert.equal(page.listeners.mousedown.length, 1)
  assert.equal(page.listeners.mouseup, undefined)
})

test('drag-region rules', async () => {
  for (const [name, path, expected] of cases) {
    const page = createPage()
    const event = press(page, path)
    await settle()
    assert.deepEqual(page.requests.map((r) => r.url), expected ? [expected] : [], name)
    assert.equal(event.prevented, Boolean(expected), `${name}: preventDefault`)
    assert.equal(event.stopped, Boolean(expected), `${name}: stopImmediatePropagation`)
  }
})

test('double press maximises, other buttons and counts do nothing', async () => {
  const presses = [
    [{ button: 0, detail: 1 }, [DRAG]],
    [{ button: 0, detail: 2 }, [MAXIMIZE]],
    [{ button: 0, detail: 3 }, []],
    [{ button: 0, detail: 0 }, []],
    [{ button: 1, detail: 1 }, []],
    [{ button: 2, detail: 2 }, []]
  ]
  for (const [options, urls] of presses) {
    const page = createPage()
    const event = press(page, [region('deep')], options)
    await settle()
    assert.deepEqual(page.requests.map((r) => r.url), urls, JSON.stringify(options))
    assert.equal(event.prevented, urls.length > 0)
    if (urls.length) {
      assert.equal(page.requests[0].body, '{}', 'invoked without a payload')
    }
  }
})

test('a refused press leaves no unhandled rejection', async () => {
  // The main window is not granted start_dragging: the shell refuses the
  // call, and the page must see nothing of it.
  const unhandled = []
  const onUnhandled = (reason) => unhandled.push(reason)
  process.on('unhandledRejection', onUnhandled)
  try {
    for (const detail of [1, 2]) {
      const page = createPage()
      page.respond = () =>
        reply({
          headers: { 'Kavra-Response': 'error', 'Content-Type': 'application/json' },
          body: JSON.stringify('Command plugin:window|start_dragging not allowed by ACL')
        })
      press(page, [region('deep')], { detail })
      await settle()
      assert.equal(page.requests.length, 1, `detail ${detail}: one call`)
      assert.deepEqual(page.console.error, [], `detail ${detail}: nothing logged`)
    }
    // Unhandled rejections are reported once the microtask queue drains,
    // which settle() lets happen many times over.
    assert.deepEqual(unhandled, [])
  } finally {
    process.off('unhandledRejection', onUnhandled)
  }
})
