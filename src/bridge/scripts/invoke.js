// Invoke transport, page side. Sends one invoke message to the shell, first
// over the "ipc" custom protocol and, once that has failed in this document,
// over the web view's message channel.
;(function () {
  const processIpcMessage = __RAW_process_ipc_message_fn__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__
  const invokeKey = __TEMPLATE_invoke_key__
  // Commands whose result is raw bytes. Over the custom protocol they arrive
  // as an ArrayBuffer; over the message channel the shell writes them as an
  // array of byte numbers when it answers inline, which the page is given
  // as an ArrayBuffer all the same.
  const byteResultCommands = new Set(__TEMPLATE_byte_result_commands__)

  // Platforms whose web view cannot answer a POST on a custom scheme only
  // ever use the message channel; channel data is still pulled by POST there.
  const customProtocolUnavailable = osName === 'android'
  let customProtocolIpcFailed = false

  function plainHeaders(headers) {
    if (typeof Headers !== 'undefined' && headers instanceof Headers) {
      return Object.fromEntries(headers.entries())
    }
    return headers
  }

  // The success callback `id` gets an array of byte numbers as the
  // ArrayBuffer it stands for.
  function deliverBytesAsArrayBuffer(id) {
    const callbacks = window.__KAVRA_INTERNALS__.callbacks
    const deliver = callbacks && callbacks.get(id)
    if (!deliver) return
    callbacks.set(id, (data) => deliver(Array.isArray(data) ? new Uint8Array(data).buffer : data))
  }

  function sendOverMessageChannel(message) {
    const { cmd, callback, error, payload, options } = message
    if (byteResultCommands.has(cmd)) deliverBytesAsArrayBuffer(callback)
    const channelOptions = { ...options, customProtocolIpcBlocked: customProtocolIpcFailed }
    if (options && options.headers !== undefined) {
      channelOptions.headers = plainHeaders(options.headers)
    }
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: channelOptions,
      payload,
      __KAVRA_INVOKE_KEY__: invokeKey
    })
    window.ipc.postMessage(data)
  }

  function decodeReply(response, callback, error) {
    const callbackId = response.headers.get('Kavra-Response') === 'ok' ? callback : error
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0]
    let body
    switch (contentType) {
      case 'application/json':
        body = response.json()
        break
      case 'text/plain':
        body = response.text()
        break
      default:
        body = response.arrayBuffer()
    }
    return body.then((data) => [callbackId, data])
  }

  function sendOverCustomProtocol(message) {
    const { cmd, callback, error, payload, options } = message
    const { contentType, data } = processIpcMessage(payload)
    const bridgeHeaders = {
      'Content-Type': contentType,
      'Kavra-Callback': callback,
      'Kavra-Error': error,
      'Kavra-Invoke-Key': invokeKey
    }
    // The bridge's own headers replace any of the same name the caller gave.
    // Without caller headers, fetch builds the header list from the plain
    // object in one go, which is cheaper than a Headers object and four calls.
    let headers = bridgeHeaders
    if (options && options.headers) {
      headers = new Headers(options.headers)
      for (const name in bridgeHeaders) headers.set(name, bridgeHeaders[name])
    }

    fetch(window.__KAVRA_INTERNALS__.convertFileSrc(cmd, 'ipc'), {
      method: 'POST',
      // A plain array of numbers is sent as the bytes it lists.
      body: Array.isArray(data) ? new Uint8Array(data) : data,
      headers
    })
      .then((response) => decodeReply(response, callback, error))
      .then(
        ([callbackId, reply]) => {
          window.__KAVRA_INTERNALS__.runCallback(callbackId, reply)
        },
        (e) => {
          // Nothing has been delivered for this message yet, so resending it
          // cannot settle its promise twice.
          console.warn(
            'IPC custom protocol failed, Kavra will now use the postMessage interface instead',
            e
          )
          customProtocolIpcFailed = true
          sendOverMessageChannel(message)
        }
      )
  }

  function sendIpcMessage(message) {
    const useCustomProtocol = !customProtocolUnavailable && !customProtocolIpcFailed
    if (useCustomProtocol || message.cmd === fetchChannelDataCommand) {
      sendOverCustomProtocol(message)
    } else {
      sendOverMessageChannel(message)
    }
  }

  Object.defineProperty(window.__KAVRA_INTERNALS__, 'postMessage', {
    value: sendIpcMessage
  })
})()
