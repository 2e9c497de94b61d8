// A test double of the shell's bridge: installs the page globals the shell
// would, so that page code using the package runs in Node or a plain browser.
// Every call goes through the shell's own order of checks, generated from
// its command rows (generated/rows.js): the access check for the window
// "main", the commands no group answers, then the arguments in decoding
// order with the shell's error texts. A call that passes them runs the
// handler the test gave for the command, or the double's own fake of the
// event group, the images, the menus and resources|close.
import { channelPrefix, invalidEventName, mainWindow, rows } from './generated/rows.js'

const FETCH = 'plugin:__KAVRA_CHANNEL__|fetch'

// The shell's decoding texts -------------------------------------------------

function unexpected(value) {
  if (value === null) return 'null'
  switch (typeof value) {
    case 'boolean':
      return `boolean \`${value}\``
    case 'number':
      return Number.isInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``
    case 'string':
      return `string ${JSON.stringify(value)}`
    default:
      return Array.isArray(value) ? 'sequence' : 'map'
  }
}

const invalidType = (value, expected) => `invalid type: ${unexpected(value)}, expected ${expected}`
const invalidValue = (value, expected) => `invalid value: ${unexpected(value)}, expected ${expected}`

const INTEGERS = {
  u8: [0, 0xff],
  u16: [0, 0xffff],
  u32: [0, 0xffffffff],
  u64: [0, Number.MAX_SAFE_INTEGER],
  i8: [-0x80, 0x7f],
  i16: [-0x8000, 0x7fff],
  i32: [-0x80000000, 0x7fffffff],
  i64: [Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER]
}

function checkInteger(value, name) {
  if (typeof value !== 'number' || !Number.isInteger(value)) return invalidType(value, name)
  const [min, max] = INTEGERS[name]
  return value < min || value > max ? invalidValue(value, name) : undefined
}

const EVENT_NAME = /^[\p{Alphabetic}\p{Nd}\p{Nl}\p{No}\-/:_]*$/u

function parseU32(text) {
  if (!/^\+?[0-9]+$/.test(text)) return undefined
  const n = Number(text)
  return n <= 0xffffffff ? n : undefined
}

// The message of a value that fails its check, or undefined.
function check(kind, value) {
  switch (kind) {
    case 'boolean':
      return typeof value === 'boolean' ? undefined : invalidType(value, 'a boolean')
    case 'string':
      return typeof value === 'string' ? undefined : invalidType(value, 'a string')
    case 'f64':
      return typeof value === 'number' ? undefined : invalidType(value, 'f64')
    case 'string[]':
    case 'u8[]':
      if (!Array.isArray(value)) return invalidType(value, 'a sequence')
      for (const item of value) {
        const failure = kind === 'u8[]' ? checkInteger(item, 'u8') : check('string', item)
        if (failure) return failure
      }
      return undefined
    case 'event':
      if (typeof value !== 'string') return invalidType(value, 'a string')
      return EVENT_NAME.test(value) ? undefined : invalidEventName
    case 'channel':
      if (
        typeof value === 'string' &&
        value.startsWith(channelPrefix) &&
        parseU32(value.slice(channelPrefix.length)) !== undefined
      ) {
        return undefined
      }
      return (
        `invalid channel value \`${typeof value === 'string' ? value : JSON.stringify(value)}\`, ` +
        `expected a string in the \`${channelPrefix}ID\` format`
      )
    case 'any':
    case 'unchecked':
      return undefined
    default:
      return kind in INTEGERS ? checkInteger(value, kind) : undefined
  }
}

const invalidArgs = (key, command, message) =>
  `invalid args \`${key}\` for command \`${command}\`: ${message}`

function isBytes(value) {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value) || Array.isArray(value)
}

// The payload as the shell receives it: JSON text made with the bridge's
// replacer, read back (byte payloads stay bytes).
function wire(payload) {
  if (isBytes(payload)) return payload
  const text = JSON.stringify(payload, (_key, value) => {
    if (value instanceof Map) return Object.fromEntries(value.entries())
    if (value instanceof Uint8Array) return Array.from(value)
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value))
    if (value !== null && typeof value === 'object' && '__KAVRA_TO_IPC_KEY__' in value) {
      return value.__KAVRA_TO_IPC_KEY__()
    }
    return value
  })
  return text === undefined ? {} : JSON.parse(text)
}

/**
 * The shell's rejection of a call before any command runs, or undefined:
 * the access check, a command no group answers, the arguments.
 */
export function refusal(cmd, payload) {
  const row = Object.hasOwn(rows, cmd) ? rows[cmd] : undefined
  if (cmd === FETCH) return undefined
  if (!row || !row.granted) return `Command ${cmd} not allowed by ACL`
  if (row.unhandled) return row.unhandled
  for (const [key, kind, optional] of row.args ?? []) {
    if (isBytes(payload)) {
      return invalidArgs(
        key,
        row.command,
        `command ${row.command} expected a value for key ${key} but the IPC call used a bytes payload`
      )
    }
    const present = payload !== null && typeof payload === 'object' && Object.hasOwn(payload, key)
    const value = present ? payload[key] : undefined
    if (!present || (optional && value === null)) {
      if (optional) continue
      return invalidArgs(key, row.command, `command ${row.command} missing required key ${key}`)
    }
    const failure = check(kind, value)
    if (failure) return invalidArgs(key, row.command, failure)
  }
  return undefined
}

// A payload the page emits as the shell delivers it: object members sorted
// by name.
function sorted(value) {
  if (Array.isArray(value)) return value.map(sorted)
  if (value === null || typeof value !== 'object') return value
  return Object.fromEntries(
    Object.keys(value)
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
      .map((key) => [key, sorted(value[key])])
  )
}

// Event targets: whether a listener's target hears an emission's.
function hears(listener, emission) {
  if (listener.kind === 'Any' || emission === undefined || emission.kind === 'Any') return true
  if (emission.kind === 'App') return listener.kind === 'App'
  if (listener.label !== emission.label) return false
  if (emission.kind === 'AnyLabel') return listener.kind !== 'App'
  return listener.kind === 'AnyLabel' || listener.kind === emission.kind
}

/** A message that makes the double reject a call: `throw new Rejection(value)` in a handler. */
export class Rejection {
  constructor(value) {
    this.value = value
  }
}

const KINDS_OF = {
  container: ['Menu', 'Submenu'],
  text: ['MenuItem', 'Predefined', 'Submenu', 'Check', 'Icon'],
  enabled: ['MenuItem', 'Submenu', 'Check', 'Icon'],
  accelerator: ['MenuItem', 'Check', 'Icon'],
  icon: ['Icon', 'Submenu']
}

class Mock {
  #handlers = new Map()
  #callbacks = new Map()
  #listeners = new Map() // event id -> { event, target, handler }
  #resources = new Map() // rid -> { type, ... }
  #menuChannels = new Map() // menu id -> channel ref
  #channels = new Map() // callback id -> sent count
  #nextEventId = 1
  #nextRid = 1
  #nextMenuId = 1
  #raw
  #saved = []
  /** Every call the page made, in order: { cmd, args, options }. */
  calls = []

  constructor(options = {}) {
    this.label = options.label ?? mainWindow
    this.#raw = options.rawAs ?? 'arraybuffer'
    for (const [cmd, handler] of Object.entries(options.handlers ?? {})) this.handle(cmd, handler)
    this.#install()
  }

  /**
   * Answers `cmd` with `handler(args, call)` (its value, or a promise of it);
   * a handler rejects the call by throwing (a string, an Error or a
   * Rejection). Replaces the double's own fake of the command.
   */
  handle(cmd, handler) {
    this.#handlers.set(cmd, handler)
    return this
  }

  /** The calls of one command. */
  callsOf(cmd) {
    return this.calls.filter((c) => c.cmd === cmd)
  }

  /** Emits as the shell does: to every listener, or to those `target` matches. */
  emit(event, payload = null, target = undefined) {
    const data = wire({ payload }).payload ?? null
    for (const [id, listener] of [...this.#listeners]) {
      if (listener.event !== event || !hears(listener.target, target)) continue
      this.#run(listener.handler, { event, id, payload: data })
    }
  }

  /** The listeners of `event` (of every event when left out): { event, target, id }. */
  listeners(event) {
    return [...this.#listeners]
      .filter(([, l]) => event === undefined || l.event === event)
      .map(([id, l]) => ({ id, event: l.event, target: l.target }))
  }

  /** A channel the page passed, as the shell sends to it. */
  channel(ref) {
    if (typeof ref !== 'string' || !ref.startsWith(channelPrefix)) {
      throw new TypeError(`not a channel reference: ${ref}`)
    }
    const id = Number(ref.slice(channelPrefix.length).replace(/^\+/, ''))
    return {
      send: (message) => {
        const index = this.#channels.get(id) ?? 0
        this.#channels.set(id, index + 1)
        this.#run(id, { message: wire({ message }).message ?? null, index })
        return index
      },
      end: () => this.#run(id, { end: true, index: this.#channels.get(id) ?? 0 })
    }
  }

  /** The user activates the menu item with menu id `id`: its handler channel gets the id. */
  activateMenuItem(id) {
    const ref = this.#menuChannels.get(id)
    if (ref === undefined) throw new Error(`no handler for the menu id ${id}`)
    this.channel(ref).send(id)
  }

  /** The resources the page holds: rid -> { type, kind, id, ... }. */
  get resources() {
    return new Map(this.#resources)
  }

  /** Removes the globals it installed. */
  uninstall() {
    for (const [name, descriptor] of this.#saved) {
      if (descriptor) Object.defineProperty(globalThis, name, descriptor)
      else delete globalThis[name]
    }
    this.#saved = []
  }

  #define(name, value) {
    this.#saved.push([name, Object.getOwnPropertyDescriptor(globalThis, name)])
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: false })
  }

  #install() {
    const callbacks = this.#callbacks
    const transformCallback = (callback, once) => {
      let id
      do {
        id = Math.floor(Math.random() * 0x100000000)
      } while (callbacks.has(id))
      callbacks.set(id, (data) => {
        if (once) callbacks.delete(id)
        return callback ? callback(data) : undefined
      })
      return id
    }
    const internals = {
      invoke: (cmd, payload = {}, options) => this.#invoke(cmd, payload, options),
      transformCallback,
      unregisterCallback: (id) => callbacks.delete(id),
      runCallback: (id, data) => this.#run(id, data),
      callbacks,
      convertFileSrc: (path, protocol = 'asset') =>
        `http://${protocol}.localhost/${encodeURIComponent(path)}`,
      metadata: { currentWindow: { label: this.label }, currentWebview: { label: this.label } },
      plugins: { path: { sep: '\\', delimiter: ';' } },
      __KAVRA_PATTERN__: { pattern: 'brownfield' }
    }
    this.#define('isKavra', true)
    this.#define('__KAVRA_INTERNALS__', internals)
    this.#define('__KAVRA_EVENT_PLUGIN_INTERNALS__', {
      unregisterListener: (_event, eventId) => {
        const listener = this.#listeners.get(eventId)
        if (listener) callbacks.delete(listener.handler)
      }
    })
  }

  #run(id, data) {
    const callback = this.#callbacks.get(id)
    if (callback) return callback(data)
    console.warn(`[KAVRA] Couldn't find callback id ${id}.`)
  }

  #invoke(cmd, payload, options) {
    const args = wire(payload)
    this.calls.push({ cmd, args, options })
    return new Promise((resolve, reject) => {
      // The shell answers after the call has returned.
      setTimeout(async () => {
        const refused = refusal(cmd, args)
        if (refused !== undefined) return reject(refused)
        try {
          const handler = this.#handlers.get(cmd) ?? this.#fake(cmd)
          if (!handler) {
            throw new Rejection(`the test double has no handler for ${cmd}: give one with handle()`)
          }
          const result = await handler(args, { cmd, label: this.label, mock: this })
          resolve(this.#reply(cmd, result))
        } catch (e) {
          reject(e instanceof Rejection ? e.value : e instanceof Error ? e.message : e)
        }
      }, 0)
    })
  }

  #reply(cmd, result) {
    if (rows[cmd]?.raw || result instanceof ArrayBuffer || ArrayBuffer.isView(result)) {
      const bytes = result instanceof ArrayBuffer ? new Uint8Array(result) : result
      const copy = Uint8Array.from(bytes)
      return this.#raw === 'array' ? Array.from(copy) : copy.buffer
    }
    return result === undefined ? null : wire({ result }).result ?? null
  }

  // The double's own fakes -----------------------------------------------------

  #fake(cmd) {
    const [group, command] = cmd.replace(/^plugin:/, '').split('|')
    const fake = this.#fakes[group]?.[command]
    return fake && ((args) => fake.call(this, args))
  }

  #resource(rid, type, kinds) {
    const entry = this.#resources.get(rid)
    if (!entry || entry.type !== type) throw new Rejection(`The resource id ${rid} is invalid.`)
    if (kinds && !kinds.includes(entry.kind)) throw new Rejection('Unexpected menu kind')
    return entry
  }

  #menu(args, kinds) {
    const entry = this.#resource(args.rid, 'menu', kinds)
    if (entry.kind !== args.kind) throw new Rejection(`The resource id ${args.rid} is invalid.`)
    return entry.item
  }

  // Each kind is a resource type of its own: another kind's id is no Check item's.
  #check(rid) {
    const entry = this.#resource(rid, 'menu')
    if (entry.kind !== 'Check') throw new Rejection(`The resource id ${rid} is invalid.`)
    return entry.item
  }

  #addItem(item) {
    const rid = this.#nextRid++
    this.#resources.set(rid, { type: 'menu', kind: item.kind, item })
    return rid
  }

  #newItem(kind, options = {}, handler) {
    const item = {
      kind,
      id: options.id ?? `mock-menu-${this.#nextMenuId++}`,
      text: options.text ?? '',
      enabled: options.enabled ?? true,
      checked: options.checked ?? false,
      accelerator: options.accelerator ?? null,
      icon: options.icon ?? null,
      children: []
    }
    if (handler) this.#menuChannels.set(item.id, handler)
    for (const payload of options.items ?? []) item.children.push(this.#fromPayload(payload))
    return item
  }

  #fromPayload(payload) {
    if (Array.isArray(payload)) return this.#resource(payload[0], 'menu').item
    if ('item' in payload) return this.#newItem('Predefined', payload)
    const kind =
      'checked' in payload ? 'Check' : 'icon' in payload ? 'Icon' : 'items' in payload ? 'Submenu' : 'MenuItem'
    return this.#newItem(kind, payload, payload.handler)
  }

  #descriptor(item) {
    return [this.#addItem(item), item.id, item.kind]
  }

  #fakes = {
    event: {
      listen({ event, target, handler }) {
        const id = this.#nextEventId++
        this.#listeners.set(id, { event, target, handler })
        return id
      },
      unlisten({ eventId }) {
        this.#listeners.delete(eventId)
        return null
      },
      emit({ event, payload }) {
        this.emit(event, sorted(payload ?? null))
        return null
      },
      emit_to({ target, event, payload }) {
        this.emit(event, sorted(payload ?? null), target)
        return null
      }
    },
    resources: {
      close({ rid }) {
        if (!this.#resources.delete(rid)) throw new Rejection(`The resource id ${rid} is invalid.`)
        return null
      }
    },
    image: {
      new({ rgba, width, height }) {
        const rid = this.#nextRid++
        this.#resources.set(rid, { type: 'image', rgba: Uint8Array.from(rgba), width, height })
        return rid
      },
      rgba({ rid }) {
        return this.#resource(rid, 'image').rgba
      },
      size({ rid }) {
        const { width, height } = this.#resource(rid, 'image')
        return { width, height }
      }
    },
    menu: {
      new({ kind, options, handler }) {
        const item = this.#newItem(kind, options ?? {}, handler)
        return [this.#addItem(item), item.id]
      },
      append(args) {
        const menu = this.#menu(args, KINDS_OF.container)
        for (const payload of args.items) menu.children.push(this.#fromPayload(payload))
        return null
      },
      prepend(args) {
        const menu = this.#menu(args, KINDS_OF.container)
        for (const payload of args.items) menu.children.unshift(this.#fromPayload(payload))
        return null
      },
      insert(args) {
        const menu = this.#menu(args, KINDS_OF.container)
        args.items.forEach((payload, i) =>
          menu.children.splice(args.position + i, 0, this.#fromPayload(payload))
        )
        return null
      },
      remove(args) {
        const menu = this.#menu(args, KINDS_OF.container)
        const child = this.#resource(args.item[0], 'menu').item
        const at = menu.children.indexOf(child)
        if (at < 0) {
          throw new Rejection(
            'menu error: This menu item is not a child of this `Menu` or `Submenu`'
          )
        }
        menu.children.splice(at, 1)
        return null
      },
      remove_at(args) {
        const menu = this.#menu(args, KINDS_OF.container)
        const [child] = menu.children.splice(args.position, 1)
        return child ? this.#descriptor(child) : null
      },
      items(args) {
        return this.#menu(args, KINDS_OF.container).children.map((c) => this.#descriptor(c))
      },
      get(args) {
        const child = this.#menu(args, KINDS_OF.container).children.find((c) => c.id === args.id)
        return child ? this.#descriptor(child) : null
      },
      popup(args) {
        this.#menu(args, KINDS_OF.container)
        return null
      },
      text(args) {
        return this.#menu(args, KINDS_OF.text).text
      },
      set_text(args) {
        this.#menu(args, KINDS_OF.text).text = args.text
        return null
      },
      is_enabled(args) {
        return this.#menu(args, KINDS_OF.enabled).enabled
      },
      set_enabled(args) {
        this.#menu(args, KINDS_OF.enabled).enabled = args.enabled
        return null
      },
      set_accelerator(args) {
        this.#menu(args, KINDS_OF.accelerator).accelerator = args.accelerator ?? null
        return null
      },
      set_icon(args) {
        this.#menu(args, KINDS_OF.icon).icon = args.icon ?? null
        return null
      },
      is_checked({ rid }) {
        return this.#check(rid).checked
      },
      set_checked({ rid, checked }) {
        this.#check(rid).checked = checked
        return null
      }
    }
  }
}

/**
 * Installs the double on globalThis and returns it. Options: `handlers`
 * (command name -> handler), `label` (the window's and web view's label,
 * default "main"), `rawAs` ("arraybuffer", as the custom protocol answers
 * raw bytes, or "array", as the message channel does).
 */
export function installMock(options) {
  return new Mock(options)
}
