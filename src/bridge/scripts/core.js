// Callback registry, URL builder and invoke(): the page-facing half of the
// bridge that replies, channel messages and events are delivered through.
;(function () {
  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__
  const internals = window.__KAVRA_INTERNALS__

  function define(name, value) {
    Object.defineProperty(internals, name, { value })
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath)
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`
  }

  const callbacks = new Map()

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  function transformCallback(callback, once) {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0]
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id)
      }
      return callback ? callback(data) : undefined
    })
    return id
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id)
    if (callback) {
      return callback(data)
    }
    console.warn(
      `[KAVRA] Couldn't find callback id ${id}. This might happen when the page was ` +
        'reloaded while the native side was still running an asynchronous operation.'
    )
  }

  // Sends that arrived before the dispatch entry existed, in call order.
  const pendingSends = []
  let waitingForIpc = false

  function waitForIpc() {
    setTimeout(() => {
      if (!internals.ipc) {
        waitForIpc()
        return
      }
      waitingForIpc = false
      for (const send of pendingSends.splice(0)) {
        send()
      }
    }, 50)
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((response) => {
        resolve(response)
        unregisterCallback(error)
      }, true)
      const error = transformCallback((e) => {
        reject(e)
        unregisterCallback(callback)
      }, true)

      const message = { cmd, callback, error, payload, options }
      const send = () => internals.ipc(message)
      if (internals.ipc) {
        send()
        return
      }
      pendingSends.push(send)
      if (!waitingForIpc) {
        waitingForIpc = true
        waitForIpc()
      }
    })
  }

  define('convertFileSrc', convertFileSrc)
  define('transformCallback', transformCallback)
  define('unregisterCallback', unregisterCallback)
  define('runCallback', runCallback)
  define('callbacks', callbacks)
  define('invoke', invoke)
})()
