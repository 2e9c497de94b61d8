// Engine benchmark page. Measures, inside the real web view, the round trip
// of bridge calls next to plain fetches answered by the same engine:
//
//   floor       fetch of http://kavra.localhost/ (the application scheme's
//               500 "asset not found" answer): the bare custom-scheme trip
//   floorPost   the same fetch shaped like an invoke: a POST with a small JSON
//               body and the bridge's request headers (diagnostic: it splits
//               the gap between floor and version into request shape and
//               the rest)
//   version     plugin:app|version
//   imageNew    plugin:image|new with a 512 x 512 RGBA image, its pixels a
//               plain array of numbers inside the payload object
//   imageRgba   plugin:image|rgba of such an image (a 1 MiB raw reply)
//   file1MiB    fetch of a 1 MiB file from the loopback server of this page
//   rawBody     plugin:app|version carrying a 1 MiB ArrayBuffer as its body
//               (a raw request body; the command ignores it)
//   post1MiB    POST of a 1 MiB ArrayBuffer to the loopback server, answered
//               with an empty 204: the floor of rawBody
//
// For each: median and p99 of one call at a time, and throughput with a fixed
// number of calls in flight. The small cases (floor, version) are measured
// together, interleaved in blocks, before the large ones, so that the garbage
// of the large payloads does not land in their samples and load changes on
// the machine hit both alike. Everything is posted to /results; progress to
// /progress; a failure to /error.
;(function () {
  'use strict'

  const KAVRA_URL = 'http://kavra.localhost/'
  const FILE_URL = '/data/1mib.bin'
  const SINK_URL = '/sink'
  const SIDE = 512
  const IMAGE_BYTES = SIDE * SIDE * 4
  const FILE_BYTES = 1 << 20

  const logElement = document.getElementById('log')

  function post(path, data) {
    return fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(data)
    })
  }

  function log(text) {
    logElement.textContent += text + '\n'
    return post('/progress', { text, at: performance.now() }).catch(() => {})
  }

  // A custom-protocol failure makes the page's bridge fall back to the
  // message channel for the rest of the document: the figures would then
  // describe another transport. It is noticed here and fails the run.
  let transportFellBack = false
  const originalWarn = console.warn.bind(console)
  console.warn = function (...args) {
    if (typeof args[0] === 'string' && args[0].startsWith('IPC custom protocol failed')) {
      transportFellBack = true
    }
    return originalWarn(...args)
  }

  function invoke(cmd, payload) {
    return window.__KAVRA_INTERNALS__.invoke(cmd, payload)
  }

  function fail(what) {
    throw new Error(what)
  }

  // Pixels as the page holds them: a plain array of 1 Mi numbers from 0 to
  // 255, mixed one-, two- and three-digit values.
  function makePixels() {
    const pixels = new Array(IMAGE_BYTES)
    for (let i = 0; i < IMAGE_BYTES; i++) {
      pixels[i] = (Math.imul(i, 2654435761 | 0) >>> 7) & 0xff
    }
    return pixels
  }

  // ------------------------------------------------------------------ cases

  function makeCases(pixels, state) {
    const imagePayload = { rgba: pixels, width: SIDE, height: SIDE }
    const rawBody = new Uint8Array(FILE_BYTES)
    for (let i = 0; i < FILE_BYTES; i++) rawBody[i] = i & 0xff
    return {
      floor: {
        label: 'fetch kavra.localhost (500)',
        async once() {
          const response = await fetch(KAVRA_URL, { cache: 'no-store' })
          const text = await response.text()
          if (response.status !== 500) fail(`floor: status ${response.status}`)
          return text
        }
      },
      floorPost: {
        label: 'fetch POST kavra.localhost (500)',
        async once() {
          const response = await fetch(KAVRA_URL, {
            method: 'POST',
            cache: 'no-store',
            body: '{}',
            headers: {
              'Content-Type': 'application/json',
              'Kavra-Callback': '1234567890',
              'Kavra-Error': '987654321',
              'Kavra-Invoke-Key': 'x'.repeat(20)
            }
          })
          const text = await response.text()
          if (response.status !== 500) fail(`floor POST: status ${response.status}`)
          return text
        }
      },
      version: {
        label: 'plugin:app|version',
        async once() {
          const version = await invoke('plugin:app|version')
          if (version !== '1.0.0') fail(`version: ${JSON.stringify(version)}`)
          return version
        }
      },
      imageNew: {
        label: 'plugin:image|new 512x512',
        bytes: IMAGE_BYTES,
        async once() {
          const rid = await invoke('plugin:image|new', imagePayload)
          if (typeof rid !== 'number') fail(`image new: ${JSON.stringify(rid)}`)
          return rid
        },
        release(rid) {
          return invoke('plugin:resources|close', { rid })
        }
      },
      imageRgba: {
        label: 'plugin:image|rgba 1 MiB',
        bytes: IMAGE_BYTES,
        async once() {
          const buffer = await invoke('plugin:image|rgba', { rid: state.rid })
          if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== IMAGE_BYTES) {
            fail('image rgba: not a 1 MiB ArrayBuffer')
          }
          return buffer.byteLength
        }
      },
      file1MiB: {
        label: 'fetch 1 MiB file (loopback)',
        bytes: FILE_BYTES,
        async once() {
          const response = await fetch(FILE_URL, { cache: 'no-store' })
          const buffer = await response.arrayBuffer()
          if (response.status !== 200 || buffer.byteLength !== FILE_BYTES) {
            fail(`file: status ${response.status}, ${buffer.byteLength} bytes`)
          }
          return buffer.byteLength
        }
      },
      rawBody: {
        label: 'plugin:app|version, 1 MiB raw body',
        bytes: FILE_BYTES,
        async once() {
          const version = await invoke('plugin:app|version', rawBody.buffer)
          if (version !== '1.0.0') fail(`raw body: ${JSON.stringify(version)}`)
          return version
        }
      },
      post1MiB: {
        label: 'POST 1 MiB to loopback (204)',
        bytes: FILE_BYTES,
        async once() {
          const response = await fetch(SINK_URL, { method: 'POST', cache: 'no-store', body: rawBody.buffer })
          await response.arrayBuffer()
          if (response.status !== 204) fail(`POST 1 MiB: status ${response.status}`)
          return response.status
        }
      }
    }
  }

  // Each case once, with its answer checked in full, before any timing.
  async function checkAnswers(cases, pixels, state) {
    const text = await cases.floor.once()
    if (text !== 'asset not found: index.html') fail(`floor body: ${JSON.stringify(text)}`)
    // Chromium preflights the POST, which the application scheme answers with
    // its 500 and no allowed headers: there the case is left out.
    if (cases.floorPost && (await cases.floorPost.once()) !== text) {
      fail('floor POST body differs')
    }
    await cases.version.once()

    const rid = await cases.imageNew.once()
    const size = await invoke('plugin:image|size', { rid })
    if (size.width !== SIDE || size.height !== SIDE) fail(`image size: ${JSON.stringify(size)}`)
    const bytes = new Uint8Array(await invoke('plugin:image|rgba', { rid }))
    for (let i = 0; i < IMAGE_BYTES; i++) {
      if (bytes[i] !== pixels[i]) fail(`image rgba differs at byte ${i}`)
    }
    await cases.imageNew.release(rid)
    state.rid = await cases.imageNew.once() // the image that imageRgba reads

    const file = new Uint8Array(await (await fetch(FILE_URL, { cache: 'no-store' })).arrayBuffer())
    for (let i = 0; i < FILE_BYTES; i += 4093) {
      if (file[i] !== (i & 0xff)) fail(`file differs at byte ${i}`)
    }
    await cases.rawBody.once()
    await cases.post1MiB.once()
    // The server checks the bytes it received.
    const sink = await (await fetch('/sink-check', { cache: 'no-store' })).json()
    if (!sink.ok) fail(`POST 1 MiB: the server received ${sink.bytes} bytes, not the ones sent`)
  }

  // ------------------------------------------------------------- measuring

  async function warmUp(cases, keys, count) {
    for (const key of keys) {
      const c = cases[key]
      for (let i = 0; i < count; i++) {
        const value = await c.once()
        if (c.release) await c.release(value)
      }
    }
  }

  // A setting given either for all cases or per case key.
  function perKey(setting, key) {
    return typeof setting === 'number' ? setting : setting[key]
  }

  // One call at a time; cases take turns in blocks, in a rotating order.
  async function latency(cases, keys, rounds, block, budgetMs) {
    const samples = Object.fromEntries(keys.map((k) => [k, []]))
    const start = performance.now()
    let done = 0
    for (let round = 0; round < rounds; round++) {
      for (let j = 0; j < keys.length; j++) {
        const key = keys[(round + j) % keys.length]
        const c = cases[key]
        const list = samples[key]
        const count = perKey(block, key)
        for (let i = 0; i < count; i++) {
          const t0 = performance.now()
          const value = await c.once()
          const t1 = performance.now()
          list.push(t1 - t0)
          if (c.release) await c.release(value)
        }
      }
      done = round + 1
      if (performance.now() - start > budgetMs) break
    }
    return { samples, rounds: done, ms: performance.now() - start }
  }

  // `total` calls with `inFlight` of them outstanding at every moment until
  // the last ones; calls per second over the whole batch.
  async function throughputOnce(c, total, inFlight) {
    let started = 0
    const kept = []
    async function lane() {
      while (started < total) {
        started++
        const value = await c.once()
        if (c.release) kept.push(value)
      }
    }
    const t0 = performance.now()
    await Promise.all(Array.from({ length: inFlight }, lane))
    const ms = performance.now() - t0
    for (let i = 0; i < kept.length; i += inFlight) {
      await Promise.all(kept.slice(i, i + inFlight).map((value) => c.release(value)))
    }
    return (total * 1000) / ms
  }

  async function throughput(cases, keys, rounds, total, inFlight) {
    const perCase = Object.fromEntries(keys.map((k) => [k, []]))
    for (let round = 0; round < rounds; round++) {
      for (let j = 0; j < keys.length; j++) {
        const key = keys[(round + j) % keys.length]
        perCase[key].push(await throughputOnce(cases[key], perKey(total, key), inFlight))
      }
    }
    return perCase
  }

  // ------------------------------------------------------------ statistics

  function quantile(sorted, q) {
    // Nearest rank.
    const rank = Math.max(1, Math.ceil(q * sorted.length))
    return sorted[Math.min(sorted.length, rank) - 1]
  }

  function median(values) {
    const sorted = [...values].sort((a, b) => a - b)
    const n = sorted.length
    if (n === 0) return null
    return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2
  }

  function describe(samples) {
    const sorted = [...samples].sort((a, b) => a - b)
    const sum = sorted.reduce((a, b) => a + b, 0)
    return {
      n: sorted.length,
      median: median(sorted),
      p99: quantile(sorted, 0.99),
      mean: sum / sorted.length,
      min: sorted[0],
      max: sorted[sorted.length - 1]
    }
  }

  // Smallest step of performance.now() seen in a short busy loop.
  function timerStep() {
    let step = Infinity
    let last = performance.now()
    const end = last + 50
    while (last < end) {
      const now = performance.now()
      if (now > last) {
        step = Math.min(step, now - last)
        last = now
      }
    }
    return step
  }

  // ------------------------------------------------------------------ run

  async function run() {
    const config = await (await fetch('/config', { cache: 'no-store' })).json()
    if (!window.__KAVRA_INTERNALS__ || typeof window.__KAVRA_INTERNALS__.invoke !== 'function') {
      fail('the bridge is not installed in this page')
    }
    const env = {
      userAgent: navigator.userAgent,
      crossOriginIsolated: window.crossOriginIsolated === true,
      timerStepMs: timerStep(),
      hardwareConcurrency: navigator.hardwareConcurrency
    }
    await log(`isolated: ${env.crossOriginIsolated}, timer step ${env.timerStepMs} ms`)

    // Let the engine finish starting up before anything is timed.
    await new Promise((resolve) => setTimeout(resolve, config.settleMs))

    const pixels = makePixels()
    const state = { rid: null }
    const cases = makeCases(pixels, state)
    if (config.floorPost === false) delete cases.floorPost
    await checkAnswers(cases, pixels, state)
    await log('answers checked')

    const phases = {}
    // --only: one small case alone (for a profile of it).
    const small = config.only
      ? [config.only]
      : cases.floorPost
        ? ['floor', 'floorPost', 'version']
        : ['floor', 'version']
    const allLarge = ['imageNew', 'imageRgba', 'file1MiB', 'rawBody', 'post1MiB']
    const inFlight = config.inFlight
    let t = performance.now()

    await warmUp(cases, small, config.small.warmup)
    await throughput(cases, small, 1, config.small.calls, inFlight)
    phases.smallWarmUp = performance.now() - t
    await log('small cases warmed up')

    t = performance.now()
    const smallLatency = await latency(cases, small, config.small.rounds, config.small.block,
      config.small.budgetMs)
    phases.smallLatency = performance.now() - t
    await log(`small latency: ${smallLatency.rounds} rounds`)

    t = performance.now()
    const smallThroughput = await throughput(cases, small, config.small.throughputRounds,
      config.small.calls, inFlight)
    phases.smallThroughput = performance.now() - t
    await log('small throughput done')

    // --small: the small cases alone, for repeated runs of the call's cost.
    const large = config.large ? allLarge : []
    t = performance.now()
    await warmUp(cases, large, config.large ? config.large.warmup : 0)
    phases.largeWarmUp = performance.now() - t
    await log('large cases warmed up')

    t = performance.now()
    const largeLatency = config.large
      ? await latency(cases, large, config.large.rounds, config.large.block, config.large.budgetMs)
      : { samples: {} }
    phases.largeLatency = performance.now() - t
    await log(`large latency: ${largeLatency.rounds} rounds`)

    t = performance.now()
    const largeThroughput = config.large
      ? await throughput(cases, large, config.large.throughputRounds, config.large.calls, inFlight)
      : {}
    phases.largeThroughput = performance.now() - t
    await log('large throughput done')

    await invoke('plugin:resources|close', { rid: state.rid })

    // How much of image|new is the page's own JSON.stringify of the payload.
    const encodeSamples = []
    const imagePayload = { rgba: pixels, width: SIDE, height: SIDE }
    for (let i = 0; i < config.encodeSamples; i++) {
      const t0 = performance.now()
      const text = JSON.stringify(imagePayload)
      encodeSamples.push(performance.now() - t0)
      if (text.length < IMAGE_BYTES) fail('payload text too short')
    }
    const encode = { ...describe(encodeSamples), textBytes: JSON.stringify(imagePayload).length }
    // The bridge script encodes a payload with a replacer function (Maps,
    // typed arrays, objects with their own IPC form), which the engine calls
    // once per value: the same encoding with a replacer of the same shape.
    const replacer = (_key, value) => {
      if (value instanceof Map) return Object.fromEntries(value.entries())
      if (value instanceof Uint8Array) return Array.from(value)
      if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value))
      if (value !== null && typeof value === 'object' && '__KAVRA_TO_IPC_KEY__' in value) {
        return value.__KAVRA_TO_IPC_KEY__()
      }
      return value
    }
    const replacerSamples = []
    for (let i = 0; i < config.encodeSamples; i++) {
      const t0 = performance.now()
      const text = JSON.stringify(imagePayload, replacer)
      replacerSamples.push(performance.now() - t0)
      if (text.length < IMAGE_BYTES) fail('payload text too short')
    }
    encode.withReplacer = describe(replacerSamples)

    // The bridge script's own work per call, without the engine: the same
    // invokes with fetch answered at once by the page itself. Nothing else
    // may fetch meanwhile, so there is no progress message until the end.
    const realFetch = window.fetch
    const answers = { version: '"1.0.0"', imageNew: '7' }
    let answer = null
    window.fetch = () =>
      Promise.resolve(
        new Response(answer, {
          headers: { 'Content-Type': 'application/json', 'Kavra-Response': 'ok' }
        })
      )
    const script = {}
    try {
      for (const [key, cmd, payload, count] of [
        ['version', 'plugin:app|version', undefined, config.scriptSamples],
        ['imageNew', 'plugin:image|new', imagePayload, config.encodeSamples]
      ]) {
        answer = answers[key]
        const samples = []
        for (let i = 0; i < count + 10; i++) {
          const t0 = performance.now()
          await invoke(cmd, payload)
          if (i >= 10) samples.push(performance.now() - t0)
        }
        script[key] = describe(samples)
      }
    } finally {
      window.fetch = realFetch
    }

    const results = {}
    for (const [latencyRun, throughputRun, keys, calls] of [
      [smallLatency, smallThroughput, small, config.small.calls],
      [largeLatency, largeThroughput, large, config.large ? config.large.calls : 0]
    ]) {
      for (const key of keys) {
        results[key] = {
          label: cases[key].label,
          bytes: cases[key].bytes || 0,
          latency: describe(latencyRun.samples[key]),
          throughput: {
            inFlight,
            callsPerRound: perKey(calls, key),
            rounds: throughputRun[key],
            median: median(throughputRun[key])
          }
        }
      }
    }
    if (transportFellBack) fail('the bridge fell back to the message channel during the run')
    await post('/results', { env, config, phases, cases: results, encode, script })
    await log('results posted')
  }

  run().catch((e) => {
    const text = (e && e.stack) || String(e)
    logElement.textContent += 'FAILED: ' + text + '\n'
    post('/error', { error: String(e), stack: e && e.stack }).catch(() => {})
  })
})()
