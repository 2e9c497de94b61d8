// The package against its test double: errors, raw replies, events,
// channels, menus and images, and the shell's argument checks.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { afterEach, beforeEach, describe, test } from 'node:test'

import {
  AccessDeniedError,
  Channel,
  CheckMenuItem,
  CommandError,
  Image,
  InvalidArgumentsError,
  InvalidResourceError,
  Menu,
  MenuItem,
  NotInShellError,
  QuenoraError,
  Submenu,
  commands,
  emit,
  emitTo,
  invoke,
  isInShell,
  listen,
  once
} from '../src/index.js'
import { installMock, Rejection } from '../src/mock.js'

const refusals = JSON.parse(readFileSync(new URL('./refusals.json', import.meta.url), 'utf8'))

// Waits for a condition the double's replies bring about (they come after a
// zero timeout), with a deadline.
async function until(condition, what) {
  const deadline = Date.now() + 5000
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((resolve) => setTimeout(resolve, 1))
  }
}

describe('outside the shell', () => {
  test('the package loads, says so, and every call rejects with NotInShellError', async () => {
    assert.equal(isInShell(), false)
    for (const call of [
      () => commands.app.version(),
      () => invoke('plugin:app|name'),
      () => listen('kavra://resize', () => {}),
      () => emit('x', 1),
      () => Image.new([0, 0, 0, 0], 1, 1),
      () => Menu.new()
    ]) {
      await assert.rejects(call(), (e) => e instanceof NotInShellError && /Quenora shell/.test(e.message))
    }
  })
})

describe('with the test double', () => {
  let mock
  beforeEach(() => {
    mock = installMock()
  })
  afterEach(() => {
    mock.uninstall()
    assert.equal(isInShell(), false)
  })

  test('a command answers through its function and through invoke', async () => {
    mock.handle('plugin:app|version', () => '1.0.0')
    mock.handle('plugin:path|join', ({ paths }) => paths.join('\\'))
    assert.equal(isInShell(), true)
    assert.equal(await commands.app.version(), '1.0.0')
    assert.equal(await commands.path.join({ paths: ['C:\\a', 'b'] }), 'C:\\a\\b')
    assert.equal(await invoke('plugin:path|join', { paths: ['x'] }), 'x')
    assert.deepEqual(
      mock.calls.map((c) => [c.cmd, c.args]),
      [
        ['plugin:app|version', {}],
        ['plugin:path|join', { paths: ['C:\\a', 'b'] }],
        ['plugin:path|join', { paths: ['x'] }]
      ]
    )
  })

  test('only granted commands have functions', () => {
    assert.equal(typeof commands.window.title, 'function')
    assert.equal(typeof commands.image.rgba, 'function')
    for (const [group, name] of [
      ['window', 'close'],
      ['window', 'setTitle'],
      ['app', 'exit'],
      ['webview', 'print']
    ]) {
      assert.equal(commands[group][name], undefined, `${group}.${name}`)
    }
    assert.equal(commands.tray, undefined, 'the shell has no tray group')
  })

  // Rejections as the shell words them (the shell's unit suite holds the
  // shell to the same table), and the error class the page sees.
  const classes = { AccessDeniedError, CommandError, InvalidArgumentsError, InvalidResourceError }
  const rejections = refusals.cases.map((c) => [c.cmd, c.payload, classes[c.class], c.error])
  rejections.push([
    'plugin:path|join',
    new Uint8Array([1]),
    InvalidArgumentsError,
    'invalid args `paths` for command `join`: command join expected a value for key paths but the IPC call used a bytes payload'
  ])
  for (const [cmd, args, Class, text] of rejections) {
    test(`${cmd} ${JSON.stringify(args)} rejects with ${Class.name}`, async () => {
      // The double's own resource table answers an unknown id; nothing else may run.
      if (Class !== InvalidResourceError) mock.handle(cmd, () => assert.fail('the command ran'))
      await assert.rejects(invoke(cmd, args), (e) => {
        assert.ok(e instanceof Class, `${e.name}: ${e.message}`)
        assert.ok(e instanceof QuenoraError)
        assert.equal(e.message, text)
        assert.equal(e.value, text)
        return true
      })
    })
  }

  test('the accepted forms pass the checks: null for an optional key, a channel with +', async () => {
    mock.handle('plugin:window|title', () => 'Quenora')
    mock.handle('plugin:menu|new', () => [1, 'm'])
    assert.equal(await commands.window.title({ label: null }), 'Quenora')
    assert.equal(await commands.window.title(), 'Quenora')
    assert.deepEqual(await invoke('plugin:menu|new', { kind: 'Menu', handler: '__CHANNEL__:+7' }), [1, 'm'])
    assert.equal(
      await listen('my-event/1:x_y', () => {}).then(() => 'listening'),
      'listening'
    )
    await listen('Событие', () => {})
  })

  test('the parts of an error', async () => {
    mock.handle('plugin:window|title', () => {
      throw new Rejection('window not found')
    })
    await assert.rejects(commands.window.title({ label: 'nope' }), (e) =>
      e instanceof CommandError && e.message === 'window not found'
    )
    await assert.rejects(invoke('plugin:window|close'), (e) => e.command === 'plugin:window|close')
    await assert.rejects(commands.resources.close({ rid: 42 }), (e) => e.rid === 42)
    await assert.rejects(commands.path.join({}), (e) => e.key === 'paths' && e.command === 'join')
  })

  for (const rawAs of ['arraybuffer', 'array']) {
    test(`raw replies are an ArrayBuffer when the transport gives ${rawAs}`, async () => {
      mock.uninstall()
      mock = installMock({ rawAs })
      const rid = await commands.image.new({ rgba: [255, 0, 0, 255], width: 1, height: 1 })
      for (const bytes of [await commands.image.rgba({ rid }), await invoke('plugin:image|rgba', { rid })]) {
        assert.ok(bytes instanceof ArrayBuffer)
        assert.deepEqual([...new Uint8Array(bytes)], [255, 0, 0, 255])
      }
    })
  }

  test('listen resolves to its unlisten; emissions reach the listener until then', async () => {
    const got = []
    const unlisten = await listen('kavra://resize', (e) => got.push(e.payload))
    mock.emit('kavra://resize', { width: 10, height: 20 }, { kind: 'Window', label: 'main' })
    assert.deepEqual(got, [{ width: 10, height: 20 }])
    assert.equal(mock.listeners('kavra://resize').length, 1)
    await unlisten()
    assert.equal(mock.listeners('kavra://resize').length, 0)
    mock.emit('kavra://resize', { width: 1, height: 1 })
    assert.equal(got.length, 1)
    assert.deepEqual(mock.callsOf('plugin:event|unlisten').length, 1)
    await unlisten()
    assert.deepEqual(mock.callsOf('plugin:event|unlisten').length, 1, 'a second unlisten does nothing')
  })

  test("a page's emission arrives with its object members sorted by name, as the shell sends it", async () => {
    const got = []
    await listen('sorted', (e) => got.push(e.payload))
    await emit('sorted', { b: 1, a: { d: [{ z: 1, y: 2 }], c: 2 } })
    assert.equal(JSON.stringify(got[0]), '{"a":{"c":2,"d":[{"y":2,"z":1}]},"b":1}')
  })

  test('once hears one emission', async () => {
    const got = []
    await once('tick', (e) => got.push(e.payload))
    await emit('tick', 1)
    await emit('tick', 2)
    await until(() => mock.listeners('tick').length === 0, 'the unlisten')
    assert.deepEqual(got, [1])
  })

  test('emitTo reaches the listeners its target matches', async () => {
    const heard = []
    for (const target of [{ kind: 'Any' }, 'main', { kind: 'Window', label: 'main' }, { kind: 'Webview', label: 'main' }, { kind: 'App' }]) {
      await listen('ping', () => heard.push(target), { target })
    }
    await emitTo({ kind: 'Window', label: 'main' }, 'ping', { n: 1 })
    assert.deepEqual(heard, [{ kind: 'Any' }, 'main', { kind: 'Window', label: 'main' }])
    heard.length = 0
    await emitTo({ kind: 'App' }, 'ping')
    assert.deepEqual(heard, [{ kind: 'Any' }, { kind: 'App' }])
  })

  test('a channel delivers in send order and ends on the end marker', async () => {
    const got = []
    let ended = 0
    const channel = new Channel((m) => got.push(m), { onend: () => ended++ })
    const internals = globalThis.__KAVRA_INTERNALS__
    assert.equal(channel.ref, `__CHANNEL__:${channel.id}`)
    assert.equal(JSON.stringify({ handler: channel }), `{"handler":"__CHANNEL__:${channel.id}"}`)
    internals.runCallback(channel.id, { message: 'b', index: 1 })
    assert.deepEqual(got, [])
    internals.runCallback(channel.id, { end: true, index: 3 })
    internals.runCallback(channel.id, { message: 'a', index: 0 })
    assert.deepEqual(got, ['a', 'b'])
    assert.equal(ended, 0)
    internals.runCallback(channel.id, { message: 'c', index: 2 })
    assert.deepEqual(got, ['a', 'b', 'c'])
    assert.equal(ended, 1)
    assert.equal(channel.closed, true)
    assert.equal(internals.callbacks.has(channel.id), false, 'the callback is released')
  })

  test('a raw channel gives ArrayBuffers; a handler that throws does not stop delivery', async () => {
    const got = []
    const channel = new Channel(
      (m) => {
        got.push([...new Uint8Array(m)])
        throw new Error('handler failed')
      },
      { raw: true }
    )
    const errors = console.error
    console.error = () => {}
    try {
      const sender = mock.channel(channel.ref)
      sender.send([1, 2])
      globalThis.__KAVRA_INTERNALS__.runCallback(channel.id, { message: new Uint8Array([3]).buffer, index: 1 })
    } finally {
      console.error = errors
    }
    assert.deepEqual(got, [[1, 2], [3]])
  })

  test('a menu from plain data calls its item actions; close releases it once', async () => {
    const activated = []
    const menu = await Menu.new({
      items: [
        { id: 'save', text: 'Save', accelerator: 'CmdOrCtrl+S', action: (id) => activated.push(id) },
        { item: 'Separator' },
        { id: 'wrap', text: 'Wrap', checked: true, action: (id) => activated.push(id) },
        { text: 'More', items: [{ id: 'deep', text: 'Deep', action: (id) => activated.push(id) }] }
      ]
    })
    assert.ok(menu instanceof Menu)
    const sent = mock.callsOf('plugin:menu|new')[0].args
    assert.match(sent.handler, /^__CHANNEL__:\d+$/)
    assert.match(sent.options.items[0].handler, /^__CHANNEL__:\d+$/)
    assert.equal(sent.options.items[0].action, undefined)
    mock.activateMenuItem('save')
    mock.activateMenuItem('deep')
    mock.activateMenuItem('wrap')
    assert.deepEqual(activated, ['save', 'deep', 'wrap'])

    const items = await menu.items()
    assert.deepEqual(items.map((i) => [i.constructor.name, i.id]).slice(2), [['CheckMenuItem', 'wrap'], ['Submenu', items[3].id]])
    assert.equal(await items[0].text(), 'Save')
    await items[0].setText('Save all')
    assert.equal(await items[0].text(), 'Save all')
    assert.equal(await items[2].isChecked(), true)
    assert.ok(items[3] instanceof Submenu)

    const extra = await MenuItem.new({ text: 'Extra', id: 'extra', action: (id) => activated.push(id) })
    await menu.append(extra)
    assert.deepEqual(mock.callsOf('plugin:menu|append')[0].args.items, [[extra.rid, 'MenuItem']])
    mock.activateMenuItem('extra')
    assert.equal(activated.at(-1), 'extra')

    await menu.close()
    assert.equal(menu.closed, true)
    await menu.close()
    assert.equal(mock.callsOf('plugin:resources|close').length, 1)
    await assert.rejects(menu.items(), InvalidResourceError)
    await assert.rejects(invoke('plugin:menu|is_checked', { rid: items[0].rid }), InvalidResourceError, 'a plain item is no Check item')
  })

  test('an image: new, size, rgba, close', async () => {
    const image = await Image.new(new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]).buffer, 2, 1)
    assert.deepEqual(await image.size(), { width: 2, height: 1 })
    assert.deepEqual([...new Uint8Array(await image.rgba())], [1, 2, 3, 4, 5, 6, 7, 8])
    const item = await CheckMenuItem.new({ text: 'x' })
    await assert.rejects(commands.image.size({ rid: item.rid }), InvalidResourceError)
    await image.close()
    await assert.rejects(image.size(), (e) => e instanceof InvalidResourceError && e.rid === image.rid)
  })

  test('the double answers a command it cannot fake with a rejection that says so', async () => {
    await assert.rejects(commands.window.title(), /no handler for plugin:window\|title/)
  })
})
