// The objects the initialization scripts define: globals, metadata, path
// constants, convertFileSrc, the callback registry and invoke().
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, part, plain, variant } from './harness.mjs'

describe('globals', () => {
  const page = createPage()
  const w = page.window
  const internals = w.__KAVRA_INTERNALS__
  const defined = [
    ['window', w, 'isKavra'],
    ['window', w, '__KAVRA_INTERNALS__'],
    ['window', w, '__internal_unstable_listeners_function_id__'],
    ['window', w, '__KAVRA_EVENT_PLUGIN_INTERNALS__'],
    ['window', w, 'ipc'],
    ...[
      'plugins',
      'postMessage',
      'metadata',
      '__KAVRA_PATTERN__',
      'ipc',
      'convertFileSrc',
      'transformCallback',
      'unregisterCallback',
      'runCallback',
      'callbacks',
      'invoke'
    ].map((name) => ['__KAVRA_INTERNALS__', internals, name]),
    ['plugins', internals.plugins, 'path']
  ]

  test('are read-only, non-enumerable and non-configurable', () => {
    for (const [owner, object, name] of defined) {
      const d = Object.getOwnPropertyDescriptor(object, name)
      assert.ok(d, `${owner}.${name} is defined`)
      assert.equal(d.writable, false, `${owner}.${name} writable`)
      assert.equal(d.enumerable, false, `${owner}.${name} enumerable`)
      assert.equal(d.configurable, false, `${owner}.${name} configurable`)
      assert.ok(!('get' in d) && !('set' in d))
    }
  })

  test('cannot be replaced or deleted by the page', () => {
    const targets = {
      window: 'window',
      __KAVRA_INTERNALS__: '__KAVRA_INTERNALS__',
      plugins: '__KAVRA_INTERNALS__.plugins'
    }
    for (const [owner, , name] of defined) {
      const target = targets[owner]
      const ref = `${target}[${JSON.stringify(name)}]`
      const before = page.run(ref)
      page.run(`${ref} = 1; delete ${ref}`)
      assert.equal(page.run(ref), before, ref)
      assert.throws(
        () => page.run(`Object.defineProperty(${target}, ${JSON.stringify(name)}, { value: 2 })`),
        /redefine/,
        ref
      )
      if (owner !== 'window') {
        // (the vm global does not report strict-mode failures the way a browser does)
        assert.throws(() => page.run(`'use strict'; ${ref} = 1`), /read.only/, ref)
        assert.throws(() => page.run(`'use strict'; delete ${ref}`), /delete/, ref)
      }
      assert.equal(page.run(ref), before, ref)
    }
  })

  test('isKavra, pattern and dispatch entry', () => {
    assert.equal(w.isKavra, true)
    assert.deepEqual(plain(internals.__KAVRA_PATTERN__), { pattern: 'brownfield' })
    assert.ok(Object.isFrozen(internals.__KAVRA_PATTERN__))
    assert.ok(Object.isFrozen(internals.ipc))
    assert.ok(Object.isFrozen(w.ipc))
  })

  test('metadata carries the window and web-view labels', () => {
    assert.deepEqual(plain(internals.metadata), {
      currentWindow: { label: 'main' },
      currentWebview: { label: 'main' }
    })
  })

  test('path constants', () => {
    assert.equal(internals.plugins.path.sep, '\\')
    assert.equal(internals.plugins.path.sep.length, 1)
    assert.equal(internals.plugins.path.delimiter, ';')
  })

  test('bootstrap keeps internals that already exist', () => {
    const existing = createPage({ scripts: [] })
    existing.run('window.__KAVRA_INTERNALS__ = { mine: true }')
    existing.run(variant().scripts[0].text)
    assert.equal(existing.run('__KAVRA_INTERNALS__.mine'), true)
    assert.equal(existing.run('isKavra'), true)
  })

  test('Object.prototype stays modifiable unless freezing is switched on', () => {
    assert.equal(page.run('Object.isFrozen(Object.prototype)'), false)
    const frozen = createPage({ scripts: variant('webview-https-frozen').scripts.map((s) => s.text) })
    assert.equal(frozen.run('Object.isFrozen(Object.prototype)'), true)
    assert.equal(frozen.run('typeof __KAVRA_INTERNALS__.invoke'), 'function')
  })
})

describe('convertFileSrc', () => {
  test('builds scheme://protocol.localhost/ URLs', () => {
    const page = createPage()
    const https = createPage({ scripts: variant('webview-https-frozen').scripts.map((s) => s.text) })
    const cases = [
      [page, ['plugin:app|version', 'ipc'], 'http://ipc.localhost/plugin%3Aapp%7Cversion'],
      [page, ['C:\\Users\\me\\a b.png'], 'http://asset.localhost/C%3A%5CUsers%5Cme%5Ca%20b.png'],
      [page, ['/x/ä?#', 'custom'], 'http://custom.localhost/%2Fx%2F%C3%A4%3F%23'],
      [page, ['', 'ipc'], 'http://ipc.localhost/'],
      [https, ['plugin:app|version', 'ipc'], 'https://ipc.localhost/plugin%3Aapp%7Cversion']
    ]
    for (const [p, args, expected] of cases) {
      assert.equal(p.internals().convertFileSrc(...args), expected, JSON.stringify(args))
    }
  })
})

describe('callbacks', () => {
  test('transformCallback draws the id from crypto and stores a wrapper', () => {
    const page = createPage()
    const { transformCallback, callbacks } = page.internals()
    page.nextRandom = 4294967295
    const seen = []
    const id = transformCallback((d) => {
      seen.push(d)
      return 'result'
    })
    assert.equal(id, 4294967295)
    assert.equal(callbacks.get(id)('a'), 'result')
    assert.equal(callbacks.get(id)('b'), 'result')
    assert.deepEqual(seen, ['a', 'b'])
  })

  test('once removes the entry before the callback runs', () => {
    const page = createPage()
    const { transformCallback, runCallback, callbacks } = page.internals()
    let presentDuringCall
    const id = transformCallback(() => {
      presentDuringCall = callbacks.has(id)
    }, true)
    runCallback(id, 1)
    assert.equal(presentDuringCall, false)
    assert.equal(callbacks.has(id), false)
  })

  test('a callback-less wrapper runs and returns undefined', () => {
    const page = createPage()
    const { transformCallback, callbacks } = page.internals()
    const id = transformCallback(undefined, true)
    assert.equal(callbacks.get(id)('x'), undefined)
    assert.equal(callbacks.has(id), false)
  })

  test('unregisterCallback removes; unknown ids are ignored', () => {
    const page = createPage()
    const { transformCallback, unregisterCallback, callbacks } = page.internals()
    const id = transformCallback(() => {})
    unregisterCallback(id)
    assert.equal(callbacks.has(id), false)
    assert.doesNotThrow(() => unregisterCallback(12345))
  })

  test('runCallback of an unknown id warns and does not throw', () => {
    const page = createPage()
    assert.doesNotThrow(() => page.internals().runCallback(777, 'late'))
    assert.equal(page.console.warn.length, 1)
    const [text] = page.console.warn[0]
    assert.ok(text.startsWith("[KAVRA] Couldn't find callback id 777"), text)
    assert.match(text, /reloaded/)
  })
})

describe('invoke', () => {
  // bootstrap and the core script alone: no dispatch entry until the test adds one.
  function pageWithoutIpc() {
    const page = createPage({ scripts: [variant().scripts[0].text, part('core')] })
    page.run('globalThis.sent = []')
    page.addIpc = () =>
      page.run("Object.defineProperty(__KAVRA_INTERNALS__, 'ipc', { value: (m) => sent.push(m) })")
    return page
  }

  test('builds the message with payload {} and options undefined by default', () => {
    const page = pageWithoutIpc()
    page.addIpc()
    page.nextRandom = 10
    page.internals().invoke('x')
    page.internals().invoke('y', [1], { headers: { a: 'b' } })
    const [first, second] = page.run('sent')
    assert.deepEqual(plain(Object.keys(first)), ['cmd', 'callback', 'error', 'payload', 'options'])
    assert.deepEqual(plain(first), { cmd: 'x', callback: 10, error: 11, payload: {} })
    assert.equal(first.options, undefined)
    assert.deepEqual(plain(second), {
      cmd: 'y',
      callback: 12,
      error: 13,
      payload: [1],
      options: { headers: { a: 'b' } }
    })
  })

  test('waits in 50 ms steps for ipc and then sends in call order', () => {
    const page = pageWithoutIpc()
    const { invoke } = page.internals()
    invoke('a')
    invoke('b')
    assert.equal(page.timers.length, 1, 'one wait for all queued sends')
    assert.equal(page.timers[0].delay, 50)
    page.advance(49)
    page.advance(1)
    assert.equal(page.run('sent.length'), 0)
    assert.equal(page.timers.length, 1, 'still waiting')
    invoke('c')
    assert.equal(page.timers.length, 1)
    page.addIpc()
    page.advance(50)
    assert.deepEqual(plain(page.run('sent.map((m) => m.cmd)')), ['a', 'b', 'c'])
    assert.equal(page.timers.length, 0)
    invoke('d')
    assert.deepEqual(plain(page.run('sent.map((m) => m.cmd)')), ['a', 'b', 'c', 'd'])
  })

  test('a reply settles the promise once and removes the other callback', async () => {
    const page = pageWithoutIpc()
    page.addIpc()
    const { invoke, runCallback, callbacks } = page.internals()
    const ok = invoke('ok')
    const bad = invoke('bad')
    const [m1, m2] = page.run('sent')
    runCallback(m1.callback, { v: 1 })
    runCallback(m2.error, 'denied')
    assert.deepEqual(plain(await ok), { v: 1 })
    await assert.rejects(bad, (e) => e === 'denied')
    for (const id of [m1.callback, m1.error, m2.callback, m2.error]) {
      assert.equal(callbacks.has(id), false)
    }
    runCallback(m1.error, 'late')
    assert.equal(page.console.warn.length, 1)
    assert.ok(page.console.warn[0][0].includes(`callback id ${m1.error}`))
  })

  test('an unanswered invoke stays pending with both callbacks registered', () => {
    const page = pageWithoutIpc()
    page.addIpc()
    page.internals().invoke('never')
    const [m] = page.run('sent')
    assert.ok(page.internals().callbacks.has(m.callback))
    assert.ok(page.internals().callbacks.has(m.error))
  })
})
