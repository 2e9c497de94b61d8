// The native objects a page holds (images, menus and menu items) as objects
// with methods and a close() that releases the page's handle.
import { Channel, invoke, toArrayBuffer } from './core.js'

/** A native object of the calling page, named by its resource id. */
export class Resource {
  #rid
  #closed = false

  constructor(rid) {
    this.#rid = rid
  }

  /** The resource id. */
  get rid() {
    return this.#rid
  }

  /** Whether close() has released it. */
  get closed() {
    return this.#closed
  }

  /** Releases the page's handle (once; later calls do nothing). */
  async close() {
    if (this.#closed) return
    await invoke('plugin:resources|close', { rid: this.#rid })
    this.#closed = true
  }
}

/** An RGBA image: width × height × 4 bytes, rows top to bottom. */
export class Image extends Resource {
  static async new(rgba, width, height) {
    const bytes = Array.from(rgba instanceof ArrayBuffer ? new Uint8Array(rgba) : rgba)
    return new Image(await invoke('plugin:image|new', { rgba: bytes, width, height }))
  }

  /** A copy of the pixels. */
  async rgba() {
    return toArrayBuffer(await invoke('plugin:image|rgba', { rid: this.rid }))
  }

  size() {
    return invoke('plugin:image|size', { rid: this.rid })
  }

  // An image argument travels as its resource id.
  __KAVRA_TO_IPC_KEY__() {
    return this.rid
  }
}

// Plain item data as the shell's item payloads: an item's `action` becomes a
// channel of its own that calls it with the item's menu id.
function payloadOf(data) {
  if (data instanceof MenuItemBase) return [data.rid, data.kind]
  const { action, items, icon, ...rest } = data
  const payload = { ...rest }
  if (icon !== undefined) payload.icon = icon instanceof Image ? icon.rid : icon
  if (items !== undefined) payload.items = items.map(payloadOf)
  if (typeof action === 'function') payload.handler = new Channel((id) => action(id)).ref
  return payload
}

async function create(Class, kind, options, action) {
  const handler = new Channel(typeof action === 'function' ? (id) => action(id) : undefined)
  const [rid, id] = await invoke('plugin:menu|new', { kind, options, handler: handler.ref })
  return new Class(rid, id)
}

const classes = {}

function fromDescriptor(descriptor) {
  if (descriptor === null) return null
  const [rid, id, kind] = descriptor
  return new classes[kind](rid, id)
}

/** A menu or menu item of the calling page. */
export class MenuItemBase extends Resource {
  #id
  constructor(rid, id) {
    super(rid)
    this.#id = id
  }

  /** The menu id (the page's own, or one the shell made). */
  get id() {
    return this.#id
  }

  get kind() {
    return this.constructor.kind
  }

  // An item argument travels as [resource id, kind].
  __KAVRA_TO_IPC_KEY__() {
    return [this.rid, this.kind]
  }

  call(command, args = {}) {
    return invoke(`plugin:menu|${command}`, { rid: this.rid, kind: this.kind, ...args })
  }
}

// What items with a label can do.
const labelled = {
  text() {
    return this.call('text')
  },
  setText(text) {
    return this.call('set_text', { text })
  }
}
const enableable = {
  isEnabled() {
    return this.call('is_enabled')
  },
  setEnabled(enabled) {
    return this.call('set_enabled', { enabled })
  }
}
const withAccelerator = {
  setAccelerator(accelerator) {
    return this.call('set_accelerator', { accelerator: accelerator ?? null })
  }
}
const withIcon = {
  setIcon(icon) {
    return this.call('set_icon', { icon: icon instanceof Image ? icon.rid : (icon ?? null) })
  }
}
const container = {
  append(items) {
    return this.call('append', { items: [].concat(items).map(payloadOf) })
  },
  prepend(items) {
    return this.call('prepend', { items: [].concat(items).map(payloadOf) })
  },
  insert(items, position) {
    return this.call('insert', { items: [].concat(items).map(payloadOf), position })
  },
  remove(item) {
    return this.call('remove', { item: [item.rid, item.kind] })
  },
  async removeAt(position) {
    return fromDescriptor(await this.call('remove_at', { position }))
  },
  async items() {
    return (await this.call('items')).map(fromDescriptor)
  },
  async get(id) {
    return fromDescriptor(await this.call('get', { id }))
  },
  /** Shows the menu as a context menu at `at` (in the window's client area) or at the cursor. */
  popup(at, window) {
    return this.call('popup', { at: at ?? null, window: window ?? null })
  }
}

function menuRef(ref) {
  return ref === null ? null : new Menu(ref[0], ref[1])
}

/** A menu bar or context menu. */
export class Menu extends MenuItemBase {
  static kind = 'Menu'
  /** A menu from plain data: `{ id?, items? }`. */
  static new(data = {}) {
    const { items, ...rest } = data
    return create(Menu, 'Menu', { ...rest, items: (items ?? []).map(payloadOf) })
  }

  /** The default menu (File, Edit, Window, Help). */
  static async default() {
    const [rid, id] = await invoke('plugin:menu|create_default')
    return new Menu(rid, id)
  }

  /** Makes it the application menu; resolves to the menu it replaces, or null. */
  async setAsAppMenu() {
    return menuRef(await invoke('plugin:menu|set_as_app_menu', { rid: this.rid }))
  }

  /** Makes it the menu bar of `window` (default: the page's); resolves to the one it replaces. */
  async setAsWindowMenu(window) {
    return menuRef(
      await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: window ?? null })
    )
  }
}
Object.assign(Menu.prototype, container)

/** A submenu: `{ text, id?, enabled?, icon?, items? }`. */
export class Submenu extends MenuItemBase {
  static kind = 'Submenu'
  static new(data) {
    const { items, icon, ...rest } = data
    const options = { ...rest, items: (items ?? []).map(payloadOf) }
    if (icon !== undefined) options.icon = icon instanceof Image ? icon.rid : icon
    return create(Submenu, 'Submenu', options)
  }
}
Object.assign(Submenu.prototype, container, labelled, enableable, withIcon)

/** A plain item: `{ text, id?, enabled?, accelerator?, action? }`. */
export class MenuItem extends MenuItemBase {
  static kind = 'MenuItem'
  static new(data) {
    const { action, ...options } = data
    return create(MenuItem, 'MenuItem', options, action)
  }
}
Object.assign(MenuItem.prototype, labelled, enableable, withAccelerator)

/** An item with a check mark: `{ text, checked?, id?, enabled?, accelerator?, action? }`. */
export class CheckMenuItem extends MenuItemBase {
  static kind = 'Check'
  static new(data) {
    const { action, ...options } = data
    return create(CheckMenuItem, 'Check', options, action)
  }

  isChecked() {
    return invoke('plugin:menu|is_checked', { rid: this.rid })
  }

  setChecked(checked) {
    return invoke('plugin:menu|set_checked', { rid: this.rid, checked })
  }
}
Object.assign(CheckMenuItem.prototype, labelled, enableable, withAccelerator)

/** An item with an icon: `{ text, icon, id?, enabled?, accelerator?, action? }`. */
export class IconMenuItem extends MenuItemBase {
  static kind = 'Icon'
  static new(data) {
    const { action, icon, ...options } = data
    if (icon !== undefined) options.icon = icon instanceof Image ? icon.rid : icon
    return create(IconMenuItem, 'Icon', options, action)
  }
}
Object.assign(IconMenuItem.prototype, labelled, enableable, withAccelerator, withIcon)

/** An item with a system action: `{ item, text? }`. */
export class PredefinedMenuItem extends MenuItemBase {
  static kind = 'Predefined'
  static new(data) {
    return create(PredefinedMenuItem, 'Predefined', data)
  }
}
Object.assign(PredefinedMenuItem.prototype, labelled)

Object.assign(classes, {
  Menu,
  Submenu,
  MenuItem,
  Check: CheckMenuItem,
  Icon: IconMenuItem,
  Predefined: PredefinedMenuItem
})
