// Shared by the test pages: calls through the bridge settled into plain
// records, and reports posted back to the test server of this page's origin.
;(function () {
  // Kept before any page replaces window.fetch.
  const realFetch = window.fetch.bind(window)

  function plain(value) {
    if (value instanceof ArrayBuffer) {
      return { arrayBuffer: Array.from(new Uint8Array(value)) }
    }
    if (value instanceof Error) return { thrown: String(value) }
    return value === undefined ? { undefined: true } : value
  }

  async function settle(promise) {
    try {
      return { ok: true, value: plain(await promise) }
    } catch (e) {
      return { ok: false, error: plain(e) }
    }
  }

  // Settles like settle(), or gives { pending: true } when nothing has
  // answered after ms milliseconds.
  function settleWithin(promise, ms) {
    return Promise.race([
      settle(promise),
      new Promise((resolve) => setTimeout(() => resolve({ pending: true }), ms))
    ])
  }

  function call(cmd, payload, options) {
    return settle(Promise.resolve().then(() => window.__KAVRA_INTERNALS__.invoke(cmd, payload, options)))
  }

  // Every report is a fetch of its own, and two sent a few milliseconds
  // apart may reach the test server in either order. Each carries its place
  // in this document's stream, and the server hands a stream's reports to
  // the tests in that order, holding one until those before it have come:
  // a report the tests wait for is seen only after everything the page sent
  // before it. A document that is hidden may lose the fetches still on the
  // way (the engine cancels them), so one shown again from the engine's
  // cache starts a new stream rather than wait for them.
  let stream = null
  let sent = 0
  function newStream() {
    stream = Math.random().toString(36).slice(2) + Date.now().toString(36)
    sent = 0
  }
  newStream()
  window.addEventListener('pageshow', (e) => { if (e.persisted) newStream() })

  function report(name, data) {
    // Numbered once its body is made: data that cannot be sent (a cycle)
    // throws here and leaves no gap in the stream.
    const body = JSON.stringify({
      name, page: location.href, stream, seq: sent, data: data === undefined ? null : data
    })
    sent++
    return realFetch('/report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body
    })
  }

  // Registers a page callback and listens for an event on a target.
  async function listen(event, target, handler) {
    const id = window.__KAVRA_INTERNALS__.transformCallback(handler)
    return call('plugin:event|listen', { event, target, handler: id })
  }

  function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms))
  }

  window.addEventListener('error', (e) => { report('page-error', String(e.message)) })
  window.addEventListener('unhandledrejection', (e) => { report('page-error', String(e.reason)) })

  window.e2e = { realFetch, plain, settle, settleWithin, call, report, listen, sleep }
})()
