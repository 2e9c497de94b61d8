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

  // JSON.stringify calls the replacer once for every value, and a call costs
  // far more than encoding a number. The bulk of a large payload is long
  // arrays of plain values (pixels, samples, bytes), for which the replacer
  // changes nothing: each of those is encoded on its own without a replacer
  // and put into the text in place of a marker string. A marker names a
  // random nonce; if any marker does not occur exactly once in the text (a
  // string of the payload spelled one), the payload is encoded again the
  // plain way. Either way the text is the same as with the replacer alone.
  const LONG_ARRAY = 256
  let nonce = null
  let encodedArrays = null

  function marker(text) {
    if (nonce === null) {
      nonce = Array.from(window.crypto.getRandomValues(new Uint32Array(4)), (n) =>
        n.toString(16)
      ).join('')
      encodedArrays = []
    }
    encodedArrays.push(text)
    return `__KAVRA_JSON_${nonce}_${encodedArrays.length - 1}__`
  }

  // Objects and functions stop the scan: they may need the replacer. (The
  // scan reads each element once more than a plain encoding would; for data
  // that changes nothing, and copying the array instead costs more than the
  // encoding itself.)
  function encodeLongArray(list, length) {
    for (let i = 0; i < length; i++) {
      const item = list[i]
      const type = typeof item
      if (type !== 'number' && type !== 'string' && type !== 'boolean' && item != null) {
        return list
      }
    }
    return marker(JSON.stringify(list))
  }

  function bytes(list, splice) {
    return splice && list.length >= LONG_ARRAY ? marker(JSON.stringify(list)) : list
  }

  function encode(splice) {
    return JSON.stringify(message, (_key, value) => {
      if (value instanceof Map) {
        return Object.fromEntries(value.entries())
      }
      if (value instanceof Uint8Array) {
        return bytes(Array.from(value), splice)
      }
      if (value instanceof ArrayBuffer) {
        return bytes(Array.from(new Uint8Array(value)), splice)
      }
      if (
        value !== null &&
        typeof value === 'object' &&
        '__KAVRA_TO_IPC_KEY__' in value
      ) {
        return value['__KAVRA_TO_IPC_KEY__']()
      }
      if (splice && Array.isArray(value)) {
        const length = value.length
        if (length >= LONG_ARRAY) {
          return encodeLongArray(value, length)
        }
      }
      return value
    })
  }

  const text = encode(true)
  if (nonce === null || typeof text !== 'string') {
    return { contentType: 'application/json', data: text }
  }
  // A marker number beyond the list leaves a NaN in `uses`, which fails too.
  const uses = encodedArrays.map(() => 0)
  const spliced = text.replace(
    new RegExp(`"__KAVRA_JSON_${nonce}_(\\d+)__"`, 'g'),
    (_match, index) => {
      uses[Number(index)]++
      return encodedArrays[Number(index)] ?? ''
    }
  )
  const exact = uses.every((n) => n === 1)
  const data = exact ? spliced : encode(false)
  return { contentType: 'application/json', data }
}
