// Event plumbing in the page: the listen script writes the listener table, the
// delivery script calls the delivery function, unregisterListener releases a
// listener's callback.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { LISTENERS_FUNCTION, LISTENERS_OBJECT, createPage, generate, plain } from './harness.mjs'

const listen = (page, event, id, target, handler) =>
  page.run(generate('listen', LISTENERS_OBJECT, event, id, JSON.stringify(target), handler))
const deliver = (page, event, payload, ids) =>
  page.run(generate('deliver', LISTENERS_FUNCTION, event, JSON.stringify(payload), ...ids))
const unregister = (page, event, id) =>
  page.run(`__KAVRA_EVENT_PLUGIN_INTERNALS__.unregisterListener(${JSON.stringify(event)}, ${id})`)

// What the recording handlers saw: [name, snapshot as test-realm data, event object].
const calls = (page) =>
  Array.from(page.run('globalThis.calls || []'), ([name, json, e]) => [name, JSON.parse(json), e])

// Registers a recording handler callback in the page; returns its id.
function handler(page, name) {
  page.run(`globalThis.calls = globalThis.calls || []`)
  return page.run(
    `__KAVRA_INTERNALS__.transformCallback((e) => calls.push([${JSON.stringify(name)}, JSON.stringify(e), e]))`
  )
}

describe('listen script', () => {
  test('creates the table and entries with the documented shape', () => {
    const page = createPage()
    assert.equal(page.window[LISTENERS_OBJECT], undefined)
    listen(page, 'my-event/1:x_y', 5, { kind: 'Window', label: 'main' }, 900)
    listen(page, 'my-event/1:x_y', 6, { kind: 'Any' }, 901)
    listen(page, 'другое', 7, { kind: 'AnyLabel', label: 'main' }, 902)

    const table = page.window[LISTENERS_OBJECT]
    assert.equal(Object.getPrototypeOf(table), null)
    const tableDescriptor = Object.getOwnPropertyDescriptor(page.window, LISTENERS_OBJECT)
    assert.equal(tableDescriptor.configurable, false)

    const entry = table['my-event/1:x_y']
    assert.equal(Object.getPrototypeOf(entry), null)
    assert.equal(Object.getOwnPropertyDescriptor(table, 'my-event/1:x_y').configurable, false)
    assert.equal(Object.getOwnPropertyDescriptor(entry, '5').configurable, true)
    assert.deepEqual(plain(entry[5]), { target: { kind: 'Window', label: 'main' }, handlerId: 900 })
    assert.deepEqual(plain(entry[6]), { target: { kind: 'Any' }, handlerId: 901 })
    assert.equal(table['другое'][7].handlerId, 902)
  })

  test('an id listened again replaces its entry', () => {
    const page = createPage()
    listen(page, 'e', 1, { kind: 'Any' }, 10)
    listen(page, 'e', 1, { kind: 'App' }, 11)
    assert.deepEqual(plain(page.window[LISTENERS_OBJECT].e[1]), { target: { kind: 'App' }, handlerId: 11 })
  })
})

describe('delivery', () => {
  test('calls each listed listener in id order with one shared event object', () => {
    const page = createPage()
    const a = handler(page, 'a')
    const b = handler(page, 'b')
    listen(page, 'kavra://resize', 3, { kind: 'Any' }, a)
    listen(page, 'kavra://resize', 4, { kind: 'Any' }, b)
    deliver(page, 'kavra://resize', { height: 600, width: 800 }, [4, 99, 3])

    const seen = calls(page)
    assert.deepEqual(
      seen.map(([name, snapshot]) => [name, snapshot]),
      [
        ['b', { event: 'kavra://resize', payload: { height: 600, width: 800 }, id: 4 }],
        ['a', { event: 'kavra://resize', payload: { height: 600, width: 800 }, id: 3 }]
      ],
      'ids without a listener are skipped'
    )
    assert.equal(seen[0][2], seen[1][2], 'one event object per delivery')
    assert.equal(page.console.warn.length, 0)
  })

  test('payload kinds and empty id lists', () => {
    const page = createPage()
    const h = handler(page, 'h')
    listen(page, 'e', 1, { kind: 'Any' }, h)
    for (const payload of [null, 'text', 3.5, [1, 'two'], { nested: { deep: true } }]) {
      deliver(page, 'e', payload, [1])
    }
    deliver(page, 'e', 'nobody', [])
    assert.deepEqual(
      calls(page).map(([, snapshot]) => snapshot.payload),
      [null, 'text', 3.5, [1, 'two'], { nested: { deep: true } }]
    )
  })

  test('events nobody listens to and pages without a table are no-ops', () => {
    const page = createPage()
    assert.doesNotThrow(() => deliver(page, 'e', 1, [1, 2]))
    listen(page, 'other', 1, { kind: 'Any' }, handler(page, 'h'))
    assert.doesNotThrow(() => deliver(page, 'e', 1, [1]))
    assert.equal(calls(page).length, 0)
  })

  test('a delivery script does nothing before the delivery function exists', () => {
    const page = createPage({ scripts: [] })
    assert.doesNotThrow(() => deliver(page, 'e', 1, [1]))
  })
})

describe('unregisterListener', () => {
  test('releases the handler callback but keeps the table entry', () => {
    const page = createPage()
    const h = handler(page, 'h')
    listen(page, 'e', 8, { kind: 'Any' }, h)
    unregister(page, 'e', 8)
    assert.equal(page.internals().callbacks.has(h), false)
    assert.equal(page.window[LISTENERS_OBJECT].e[8].handlerId, h)

    deliver(page, 'e', 'late', [8])
    assert.equal(calls(page).length, 0)
    assert.equal(page.console.warn.length, 1)
    assert.ok(page.console.warn[0][0].startsWith(`[KAVRA] Couldn't find callback id ${h}`))
  })

  test('leaves other listeners alone and ignores unknown ones', () => {
    const page = createPage()
    const keep = handler(page, 'keep')
    const drop = handler(page, 'drop')
    assert.doesNotThrow(() => unregister(page, 'e', 1), 'before any table exists')
    listen(page, 'e', 1, { kind: 'Any' }, keep)
    listen(page, 'e', 2, { kind: 'Any' }, drop)
    unregister(page, 'e', 2)
    unregister(page, 'e', 3)
    unregister(page, 'missing', 1)
    deliver(page, 'e', 0, [1, 2])
    assert.deepEqual(calls(page).map(([name]) => name), ['keep'])
  })

  test('the generated snippet takes arbitrary expressions', () => {
    const page = createPage()
    const h = handler(page, 'h')
    listen(page, 'ev', 4, { kind: 'Any' }, h)
    page.run("globalThis.which = { name: 'ev', id: 2 }")
    page.run(generate('unregister', 'which.name', 'which.id * 2'))
    assert.equal(page.internals().callbacks.has(h), false)
  })
})
