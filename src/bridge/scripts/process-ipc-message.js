function processIpcMessage(message) {
  // Byte-like payloads travel as the request body untouched; everything else
  // becomes JSON text.
  if (
    message instanceof ArrayBuffer ||
    ArrayBuffer.isView(message) ||
    Array.isArray(message)
  ) {
    return { contentType: 'application/octet-stream', data: message }
  }

  const data = JSON.stringify(message, (_key, value) => {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries())
    }
    if (value instanceof Uint8Array) {
      return Array.from(value)
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value))
    }
    if (
      value !== null &&
      typeof value === 'object' &&
      '__KAVRA_TO_IPC_KEY__' in value
    ) {
      return value['__KAVRA_TO_IPC_KEY__']()
    }
    return value
  })
  return { contentType: 'application/json', data }
}
