// The bridge as the package speaks it: whether the page runs in the shell,
// one call with its rejection turned into an Error the page can tell apart,
// raw replies as one type, and channels.
import { rows } from './generated/rows.js'

function internals() {
  const found = globalThis.__KAVRA_INTERNALS__
  return found && typeof found.invoke === 'function' ? found : undefined
}

/** Whether the page runs inside the Quenora shell (its bridge is installed). */
export function isInShell() {
  return internals() !== undefined
}

/** A rejection of the shell: `message` is the shell's text unchanged. */
export class QuenoraError extends Error {
  constructor(message, value = message) {
    super(message)
    this.name = new.target.name
    /** The rejection value as the shell sent it (a string for every built-in error). */
    this.value = value
  }
}
/** The access check refused the call: "Command {name} not allowed by ACL". */
export class AccessDeniedError extends QuenoraError {
  constructor(message, value) {
    super(message, value)
    this.command = /^Command (.*) not allowed by ACL$/s.exec(message)?.[1]
  }
}
/** No resource of the expected kind has that id: "The resource id {id} is invalid.". */
export class InvalidResourceError extends QuenoraError {
  constructor(message, value) {
    super(message, value)
    this.rid = Number(/^The resource id (\d+) is invalid\.$/.exec(message)?.[1])
  }
}
/** An argument is missing or mistyped: "invalid args `{key}` for command `{command}`: {reason}". */
export class InvalidArgumentsError extends QuenoraError {
  constructor(message, value) {
    super(message, value)
    const parts = /^invalid args `([^`]*)` for command `([^`]*)`: /s.exec(message)
    this.key = parts?.[1]
    this.command = parts?.[2]
  }
}
/** Any other failure of a command. */
export class CommandError extends QuenoraError {}
/** The page does not run in the shell: every call rejects with this. */
export class NotInShellError extends QuenoraError {}

/** The Error for a rejection value of the shell. */
export function toError(value) {
  if (value instanceof Error) return value
  const message = typeof value === 'string' ? value : safeJson(value)
  if (/^Command .* not allowed by ACL$/s.test(message)) return new AccessDeniedError(message, value)
  if (/^The resource id \d+ is invalid\.$/.test(message)) {
    return new InvalidResourceError(message, value)
  }
  if (message.startsWith('invalid args `')) return new InvalidArgumentsError(message, value)
  return new CommandError(message, value)
}

function safeJson(value) {
  try {
    return JSON.stringify(value) ?? String(value)
  } catch {
    return String(value)
  }
}

/**
 * Raw bytes as an ArrayBuffer, whatever carried them: the custom protocol and
 * small channel messages give an ArrayBuffer, the message channel a plain
 * array of numbers.
 */
export function toArrayBuffer(value) {
  if (value instanceof ArrayBuffer) return value
  if (ArrayBuffer.isView(value)) {
    return value.buffer.slice(value.byteOffset, value.byteOffset + value.byteLength)
  }
  if (Array.isArray(value)) return new Uint8Array(value).buffer
  throw new TypeError(`expected raw bytes, got ${safeJson(value)}`)
}

function notInShell(cmd) {
  return new NotInShellError(
    `${cmd}: the page does not run in the Quenora shell (window.__KAVRA_INTERNALS__ is missing)`
  )
}

/**
 * Calls a command by name; rejects with a QuenoraError. A command whose
 * result is raw bytes resolves with an ArrayBuffer on every transport.
 */
export async function invoke(cmd, args = {}, options) {
  const bridge = internals()
  if (!bridge) throw notInShell(cmd)
  let result
  try {
    result = await bridge.invoke(cmd, args, options)
  } catch (e) {
    throw toError(e)
  }
  return rows[cmd]?.raw ? toArrayBuffer(result) : result
}

/** What the generated command functions call. */
export function call(cmd, args, raw = false) {
  return invoke(cmd, args ?? {}).then((result) => (raw ? toArrayBuffer(result) : result))
}

const CHANNEL_PREFIX = '__CHANNEL__:'

/**
 * A channel: the callback the shell sends a command's messages to. It owns
 * its callback id, hands the messages to `onmessage` in the order they were
 * sent (the shell numbers them; a large one may arrive after a later small
 * one), and ends on the shell's end marker: `onend` runs and the callback
 * is released. Pass the channel itself as the argument; it travels as its
 * reference "__CHANNEL__:{id}".
 */
export class Channel {
  #id
  #next = 0
  #pending = new Map()
  #end = undefined
  #closed = false
  #raw

  constructor(onmessage, options = {}) {
    const bridge = internals()
    if (!bridge) throw notInShell('Channel')
    this.onmessage = onmessage ?? (() => {})
    this.onend = options.onend ?? (() => {})
    this.#raw = options.raw === true
    this.#id = bridge.transformCallback((data) => this.#receive(data))
  }

  /** The callback id. */
  get id() {
    return this.#id
  }

  /** The reference the shell takes as a command argument. */
  get ref() {
    return `${CHANNEL_PREFIX}${this.#id}`
  }

  /** Whether the end marker has been seen and every message delivered. */
  get closed() {
    return this.#closed
  }

  toJSON() {
    return this.ref
  }

  __KAVRA_TO_IPC_KEY__() {
    return this.ref
  }

  #receive(data) {
    if (this.#closed || data === null || typeof data !== 'object') return
    if (data.end === true) {
      this.#end = data.index
    } else if (Number.isInteger(data.index) && data.index >= this.#next) {
      this.#pending.set(data.index, this.#raw ? toArrayBuffer(data.message) : data.message)
    }
    while (this.#pending.has(this.#next)) {
      const message = this.#pending.get(this.#next)
      this.#pending.delete(this.#next)
      this.#next++
      try {
        this.onmessage(message)
      } catch (e) {
        reportError(e)
      }
    }
    if (this.#end !== undefined && this.#next >= this.#end) this.#finish()
  }

  #finish() {
    this.#closed = true
    this.#pending.clear()
    internals()?.unregisterCallback(this.#id)
    try {
      this.onend()
    } catch (e) {
      reportError(e)
    }
  }

  /** Stops delivering: the callback is released now, the end marker is not awaited. */
  close() {
    if (this.#closed) return
    this.#closed = true
    this.#pending.clear()
    internals()?.unregisterCallback(this.#id)
  }
}

// A handler's exception must not stop the delivery of the next message.
function reportError(e) {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(e)
  else console.error(e)
}
