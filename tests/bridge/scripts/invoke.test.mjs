// The invoke transport as the page runs it: the custom-protocol request, reply
// decoding, and the one-time fallback to the message channel.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { createPage, jsonReply, plain, reply, settle, variant } from './harness.mjs'

const { invokeKey } = variant()
const FALLBACK_WARNING =
  'IPC custom protocol failed, Kavra will now use the postMessage interface instead'

// Starts invoke(cmd, <payload expression>, <options expression>) in the page
// and returns its promise (settled state recorded on `outcome`).
function invoke(page, cmd, payloadExpr, optionsExpr) {
  const args = [JSON.stringify(cmd), payloadExpr, optionsExpr].filter((a) => a !== undefined)
  const promise = page.run(`__KAVRA_INTERNALS__.invoke(${args.join(', ')})`)
  const outcome = { state: 'pending' }
  promise.then(
    (value) => Object.assign(outcome, { state: 'resolved', value }),
    (value) => Object.assign(outcome, { state: 'rejected', value })
  )
  return outcome
}

const bytesOf = (body) => Array.from(new Uint8Array(body.buffer ?? body, body.byteOffset ?? 0, body.byteLength))

describe('custom protocol request', () => {
  test('URL, method and headers', async () => {
    const page = createPage()
    page.nextRandom = 41
    invoke(page, 'plugin:window|title', '{}', "{ headers: { 'X-Extra': 'v', 'Kavra-Callback': 'spoofed' } }")
    invoke(page, 'plugin:event|emit', '{}', "{ headers: new Headers({ 'X-Other': 'w' }) }")
    await settle()
    const [first, second] = page.requests
    assert.equal(first.url, 'http://ipc.localhost/plugin%3Awindow%7Ctitle')
    assert.equal(first.method, 'POST')
    assert.deepEqual(first.headers, {
      'content-type': 'application/json',
      'kavra-callback': '41',
      'kavra-error': '42',
      'kavra-invoke-key': invokeKey,
      'x-extra': 'v'
    })
    assert.equal(second.url, 'http://ipc.localhost/plugin%3Aevent%7Cemit')
    assert.equal(second.headers['x-other'], 'w')
    assert.equal(second.headers['kavra-callback'], '43')
  })

  test('uses the https scheme when the web view asks for it', async () => {
    const page = createPage({ scripts: variant('webview-https-frozen').scripts.map((s) => s.text) })
    invoke(page, 'plugin:app|version')
    await settle()
    assert.equal(page.requests[0].url, 'https://ipc.localhost/plugin%3Aapp%7Cversion')
  })

  test('JSON payload encoding', async () => {
    const cases = [
      ['undefined', '{}'],
      ['{ b: 1, a: [true, null, "s"] }', '{"b":1,"a":[true,null,"s"]}'],
      ['"text"', '"text"'],
      ['null', 'null'],
      ['new Map([["a", 1], ["b", new Map([["c", 2]])]])', '{"a":1,"b":{"c":2}}'],
      ['{ bytes: new Uint8Array([1, 255]), buffer: new Uint8Array([7, 8]).buffer }', '{"bytes":[1,255],"buffer":[7,8]}'],
      ['{ channel: { __KAVRA_TO_IPC_KEY__: () => "__CHANNEL__:5" } }', '{"channel":"__CHANNEL__:5"}'],
      [
        '(() => { class Ch { constructor(id) { this.id = id } __KAVRA_TO_IPC_KEY__() { return "__CHANNEL__:" + this.id } }; return { list: [new Ch(1), new Ch(2)] } })()',
        '{"list":["__CHANNEL__:1","__CHANNEL__:2"]}'
      ],
      ['{ nested: { __KAVRA_TO_IPC_KEY__: () => ({ k: new Uint8Array([3]) }) } }', '{"nested":{"k":[3]}}'],
      ['{ d: new Date(0) }', '{"d":"1970-01-01T00:00:00.000Z"}']
    ]
    for (const [expr, body] of cases) {
      const page = createPage()
      invoke(page, 'c', expr)
      await settle()
      assert.equal(page.requests[0].headers['content-type'], 'application/json', expr)
      assert.equal(page.requests[0].body, body, expr)
    }
  })

  test('long arrays: the same JSON text as the replacer alone gives', async () => {
    // The replacer as the encoding defines it, applied to every value.
    const reference = `(value) => JSON.stringify(value, (_key, v) => {
      if (v instanceof Map) return Object.fromEntries(v.entries())
      if (v instanceof Uint8Array) return Array.from(v)
      if (v instanceof ArrayBuffer) return Array.from(new Uint8Array(v))
      if (v !== null && typeof v === 'object' && '__KAVRA_TO_IPC_KEY__' in v) return v['__KAVRA_TO_IPC_KEY__']()
      return v
    })`
    // transformCallback takes two random numbers, the marker nonce the next four.
    const nonce = [5002, 5003, 5004, 5005].map((n) => n.toString(16)).join('')
    const cases = [
      '{ rgba: Array.from({ length: 1000 }, (_, i) => i % 256), width: 1 }',
      '{ a: Array.from({ length: 300 }, (_, i) => [i, -0, NaN, -Infinity, 1e21, 0.1, \'q"\\u2028é\', true, null, undefined][i % 10]) }',
      '{ holes: (() => { const a = new Array(300); a[5] = 1; return a })() }',
      "{ tail: [...Array(299).fill(1), new Map([['k', new Uint8Array([1])]])], f: [...Array(299).fill(1), () => 1] }",
      '{ u: new Uint8Array(1000).map((_, i) => i), b: new Uint8Array(300).fill(7).buffer, short: new Uint8Array(3) }',
      "{ rows: Array.from({ length: 3 }, () => Array(400).fill(2)), deep: { list: Array(500).fill('x') } }",
      "{ ch: Object.assign(Array(300).fill(1), { __KAVRA_TO_IPC_KEY__: () => 'channel' }) }",
      "{ a: Object.assign(Array(300).fill(1), { toJSON: () => new Map([['m', Array(300).fill(4)]]) }) }",
      'Object.assign(new Map([["m", Array(256).fill(0)]]), {})',
      // A string that spells a marker: the payload is encoded the plain way.
      `{ a: Array(300).fill(1), s: '__KAVRA_JSON_${nonce}_0__' }`,
      `{ a: Array(300).fill(1), s: '__KAVRA_JSON_${nonce}_1__', k: { '__KAVRA_JSON_${nonce}_0__': 2 } }`
    ]
    for (const expr of cases) {
      const page = createPage()
      page.nextRandom = 5000
      invoke(page, 'c', expr)
      await settle()
      assert.equal(page.requests[0].body, page.run(`(${reference})(${expr})`), expr)
    }
  })

  test('a long array of plain values is scanned, then encoded without the replacer', async () => {
    const page = createPage()
    page.run(`globalThis.reads = []
      globalThis.counted = () => new Proxy(Array.from({ length: 300 }, (_, i) => i), {
        get(target, key, receiver) {
          reads.push(String(key))
          return Reflect.get(target, key, receiver)
        }
      })`)
    invoke(page, 'c', '{ list: counted() }')
    await settle()
    const reads = plain(page.run('reads.splice(0)'))
    page.run('JSON.stringify(counted())')
    const plainEncoding = plain(page.run('reads'))
    const indices = Array.from({ length: 300 }, (_, i) => String(i))
    assert.deepEqual(reads, ['toJSON', 'length', ...indices, ...plainEncoding])
    assert.equal(page.requests[0].body, JSON.stringify({ list: Array.from({ length: 300 }, (_, i) => i) }))
  })

  test('byte payloads are sent as the body unchanged', async () => {
    const cases = [
      ['new Uint8Array([1, 2, 3]).buffer', [1, 2, 3]],
      ['new Uint8Array([4, 5])', [4, 5]],
      ['new Uint16Array([258])', [2, 1]],
      ['new DataView(new Uint8Array([9, 8, 7]).buffer, 1)', [8, 7]]
    ]
    for (const [expr, bytes] of cases) {
      const page = createPage()
      page.run(`globalThis.payload = ${expr}`)
      invoke(page, 'c', 'payload')
      await settle()
      const { headers, body } = page.requests[0]
      assert.equal(headers['content-type'], 'application/octet-stream', expr)
      assert.equal(body, page.run('payload'), `${expr} is passed as is`)
      assert.deepEqual(bytesOf(body), bytes, expr)
    }
  })

  test('a plain array payload is sent as the bytes it lists', async () => {
    const page = createPage()
    invoke(page, 'c', '[1, 2, 300]')
    await settle()
    const { headers, body } = page.requests[0]
    assert.equal(headers['content-type'], 'application/octet-stream')
    assert.equal(Object.prototype.toString.call(body), '[object Uint8Array]')
    assert.deepEqual(Array.from(body), [1, 2, 44])
  })
})

describe('reply decoding', () => {
  test('callback and body by Kavra-Response and Content-Type', async () => {
    const cases = [
      [{ 'Kavra-Response': 'ok', 'Content-Type': 'application/json' }, '{"a":[1]}', 'resolved', { a: [1] }],
      [{ 'Kavra-Response': 'ok', 'Content-Type': 'application/json, text/plain' }, '"x"', 'resolved', 'x'],
      [{ 'Kavra-Response': 'ok', 'Content-Type': 'text/plain' }, 'hello', 'resolved', 'hello'],
      [{ 'Kavra-Response': 'ok', 'Content-Type': 'application/octet-stream' }, [1, 2, 3], 'resolved', 'bytes:1,2,3'],
      [{ 'Kavra-Response': 'ok' }, [9], 'resolved', 'bytes:9'],
      [{ 'Kavra-Response': 'ok', 'Content-Type': 'application/json; charset=utf-8' }, '{}', 'resolved', 'bytes:123,125'],
      [{ 'Kavra-Response': 'error', 'Content-Type': 'application/json' }, '"window not found"', 'rejected', 'window not found'],
      [{ 'Content-Type': 'text/plain' }, 'missing Origin header', 'rejected', 'missing Origin header'],
      [{ 'Kavra-Response': 'OK', 'Content-Type': 'application/json' }, '1', 'rejected', 1]
    ]
    for (const [headers, body, state, expected] of cases) {
      const page = createPage()
      page.respond = () => reply({ headers, body })
      const outcome = invoke(page, 'c')
      await settle()
      const label = JSON.stringify(headers)
      assert.equal(outcome.state, state, label)
      const value =
        Object.prototype.toString.call(outcome.value) === '[object ArrayBuffer]'
          ? 'bytes:' + Array.from(new Uint8Array(outcome.value)).join(',')
          : plain(outcome.value)
      assert.deepEqual(value, expected, label)
      assert.equal(page.internals().callbacks.size, 0, label)
      assert.equal(page.posted.length, 0, label)
      assert.equal(page.console.warn.length, 0, label)
    }
  })

  test('replies may come in any order', async () => {
    const page = createPage()
    const resolvers = []
    page.respond = () => new Promise((resolve) => resolvers.push(resolve))
    const first = invoke(page, 'first')
    const second = invoke(page, 'second')
    await settle()
    resolvers[1](jsonReply(2))
    await settle()
    assert.deepEqual([first.state, second.value], ['pending', 2])
    resolvers[0](jsonReply(1))
    await settle()
    assert.equal(first.value, 1)
  })
})

describe('fallback to the message channel', () => {
  const failures = [
    ['the request fails', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['fetch throws', () => {
      throw new TypeError('blocked')
    }],
    ['the JSON body does not parse', () => reply({ headers: { 'Kavra-Response': 'ok', 'Content-Type': 'application/json' }, body: '{' })]
  ]

  for (const [name, respond] of failures) {
    test(`after ${name}: warns once, resends once, settles once`, async () => {
      const page = createPage()
      page.respond = respond
      page.nextRandom = 70
      const outcome = invoke(page, 'plugin:app|version', '{ a: 1 }')
      await settle()
      assert.equal(page.requests.length, 1)
      assert.equal(page.console.warn.length, 1)
      assert.equal(page.console.warn[0][0], FALLBACK_WARNING)
      assert.ok(page.console.warn[0][1], 'the error is logged with the warning')
      assert.equal(page.posted.length, 1)
      assert.equal(typeof page.posted[0], 'string')
      const message = JSON.parse(page.posted[0])
      assert.deepEqual(Object.keys(message), ['cmd', 'callback', 'error', 'options', 'payload', '__KAVRA_INVOKE_KEY__'])
      assert.deepEqual(message, {
        cmd: 'plugin:app|version',
        callback: 70,
        error: 71,
        options: { customProtocolIpcBlocked: true },
        payload: { a: 1 },
        __KAVRA_INVOKE_KEY__: invokeKey
      })
      assert.equal(outcome.state, 'pending')
      page.run('__KAVRA_INTERNALS__.runCallback(70, "1.0.0")')
      await settle()
      assert.deepEqual([outcome.state, outcome.value], ['resolved', '1.0.0'])
      assert.equal(page.internals().callbacks.size, 0)
    })
  }

  test('the flag stays set: later invokes use only the message channel', async () => {
    const page = createPage()
    page.respond = () => Promise.reject(new TypeError('Failed to fetch'))
    invoke(page, 'first')
    await settle()
    invoke(page, 'second', 'new Uint8Array([1, 2]).buffer', "{ headers: new Headers({ 'X-A': 'b' }) }")
    invoke(page, 'third', 'new Uint8Array([3])', "{ headers: { 'X-C': 'd' }, other: 5 }")
    await settle()
    assert.equal(page.requests.length, 1)
    assert.equal(page.console.warn.length, 1)
    const [, second, third] = page.posted.map((s) => JSON.parse(s))
    assert.equal(second.cmd, 'second')
    assert.deepEqual(second.payload, [1, 2])
    assert.deepEqual(second.options, { headers: { 'x-a': 'b' }, customProtocolIpcBlocked: true })
    assert.deepEqual(third.payload, [3])
    assert.deepEqual(third.options, { headers: { 'X-C': 'd' }, other: 5, customProtocolIpcBlocked: true })
  })

  test('a byte result is an ArrayBuffer over the message channel too', async () => {
    // The shell answers such a result inline as an array of byte numbers
    // (directly, or as JSON.parse of one when it is long); other results,
    // arrays of numbers among them, stay as they are.
    const long = Array.from({ length: 20000 }, (_, i) => i % 256)
    const cases = [
      ['plugin:image|rgba', '[1, 2, 255]', 'bytes:1,2,255'],
      ['plugin:image|rgba', `JSON.parse('${JSON.stringify(long)}')`, 'bytes:' + long.join(',')],
      ['plugin:image|rgba', 'new Uint8Array([7]).buffer', 'bytes:7'],
      ['plugin:image|size', '[1, 2, 255]', [1, 2, 255]],
      ['plugin:menu|new', '[5, "id"]', [5, 'id']]
    ]
    for (const [cmd, replyExpr, expected] of cases) {
      const page = createPage()
      page.respond = () => Promise.reject(new TypeError('Failed to fetch'))
      page.nextRandom = 90
      const outcome = invoke(page, cmd, '{ rid: 1 }')
      await settle()
      page.run(`__KAVRA_INTERNALS__.runCallback(90, ${replyExpr})`)
      await settle()
      const value =
        Object.prototype.toString.call(outcome.value) === '[object ArrayBuffer]'
          ? 'bytes:' + Array.from(new Uint8Array(outcome.value)).join(',')
          : plain(outcome.value)
      assert.deepEqual([outcome.state, value], ['resolved', expected], `${cmd} ${replyExpr.slice(0, 40)}`)
      assert.equal(page.internals().callbacks.size, 0)
    }
    // A failure of such a command is its error text, as on every command.
    const page = createPage()
    page.respond = () => Promise.reject(new TypeError('Failed to fetch'))
    page.nextRandom = 90
    const outcome = invoke(page, 'plugin:image|rgba', '{ rid: 1 }')
    await settle()
    page.run('__KAVRA_INTERNALS__.runCallback(91, "The resource id 1 is invalid.")')
    await settle()
    assert.deepEqual([outcome.state, outcome.value], ['rejected', 'The resource id 1 is invalid.'])
  })

  test('channel data is still fetched over the custom protocol', async () => {
    const page = createPage()
    page.respond = () => Promise.reject(new TypeError('Failed to fetch'))
    invoke(page, 'x')
    await settle()
    page.respond = () => jsonReply({ big: true })
    const fetched = invoke(page, 'plugin:__KAVRA_CHANNEL__|fetch', 'null', "{ headers: { 'Kavra-Channel-Id': '3' } }")
    await settle()
    assert.equal(page.requests.length, 2)
    assert.equal(page.requests[1].url, 'http://ipc.localhost/plugin%3A__KAVRA_CHANNEL__%7Cfetch')
    assert.equal(page.requests[1].headers['kavra-channel-id'], '3')
    assert.equal(page.requests[1].body, 'null')
    assert.deepEqual(plain(fetched.value), { big: true })
    assert.equal(page.posted.length, 1)
  })
})
