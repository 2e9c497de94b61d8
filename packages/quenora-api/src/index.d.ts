// The Quenora shell's bridge for the hosted application's pages. The command
// and event types are generated (generated/commands.d.ts); this file types
// the hand-written runtime around them.
import type {
  Commands,
  CustomEventName,
  EventCommandName,
  Events,
  EventTarget,
  IconValue,
  ImageSize,
  MenuKind,
  PredefinedItem,
  Position
} from './generated/commands.js'

export * from './generated/commands.js'

/** Whether the page runs inside the Quenora shell (its bridge is installed). */
export function isInShell(): boolean;

// Errors ---------------------------------------------------------------------

/** A rejection of the shell: `message` is the shell's text unchanged. */
export class QuenoraError extends Error {
  /** The rejection value as the shell sent it (a string for every built-in error). */
  readonly value: unknown;
}
/** The access check refused the call: "Command {name} not allowed by ACL" (also a misspelled command). */
export class AccessDeniedError extends QuenoraError {
  readonly command: string | undefined;
}
/** No resource of the expected kind has that id: "The resource id {id} is invalid.". */
export class InvalidResourceError extends QuenoraError {
  readonly rid: number;
}
/** An argument is missing or mistyped: "invalid args `{key}` for command `{command}`: {reason}". */
export class InvalidArgumentsError extends QuenoraError {
  readonly key: string | undefined;
  readonly command: string | undefined;
}
/** Any other failure of a command. */
export class CommandError extends QuenoraError {}
/** The page does not run in the shell (a plain browser): every call rejects with this. */
export class NotInShellError extends QuenoraError {}

// Commands -------------------------------------------------------------------

export type CommandName = keyof Commands;
export type Args<C extends CommandName> = Commands[C]["args"];
export type Result<C extends CommandName> = Commands[C]["result"];

export interface InvokeOptions {
  /** Extra request headers. */
  headers?: Record<string, string> | Headers;
}

/** The rest of an invoke call: the arguments may be left out when none is required. */
export type InvokeRest<C extends CommandName> = {} extends Args<C>
  ? [args?: Args<C>, options?: InvokeOptions]
  : [args: Args<C>, options?: InvokeOptions];

/**
 * Calls a command by name; rejects with a QuenoraError. Only the commands the
 * main window can call are typed (`UncallableCommands` lists the others with
 * the rejection each gets). The event commands are typed by the event name.
 * A raw-bytes result is an ArrayBuffer on every transport.
 */
export function invoke<C extends EventCommandName, E extends string>(
  cmd: C,
  args: EventArgs<C, E>,
  options?: InvokeOptions
): Promise<Result<C>>;
export function invoke<C extends Exclude<CommandName, EventCommandName>>(
  cmd: C,
  ...rest: InvokeRest<C>
): Promise<Result<C>>;

/**
 * The arguments of an event command for the event `E`: its name checked as
 * `listen` checks it, its payload the event's own.
 */
export type EventArgs<C extends EventCommandName, E extends string> = Omit<Args<C>, 'event' | 'payload'> & {
  event: EventName<E>
} & ('payload' extends keyof Args<C> ? { payload?: EventPayload<E> | null } : {});

/** Raw bytes as an ArrayBuffer: an ArrayBuffer, a typed array or view, or an array of byte numbers. */
export function toArrayBuffer(value: ArrayBuffer | ArrayBufferView | number[]): ArrayBuffer;

// Channels -------------------------------------------------------------------

export interface ChannelOptions {
  /** Called once, after the last message, when the shell ends the channel. */
  onend?: () => void;
  /** The messages are raw bytes: each arrives as an ArrayBuffer. */
  raw?: boolean;
}

/**
 * A channel: a command's stream of messages to the page. It owns its
 * callback id, delivers the messages in the order the shell sent them and
 * ends on the shell's end marker. Pass the channel (or its `ref`) as the
 * command's channel argument.
 */
export class Channel<T = unknown> {
  constructor(onmessage?: (message: T) => void, options?: ChannelOptions);
  onmessage: (message: T) => void;
  onend: () => void;
  /** The callback id. */
  readonly id: number;
  /** "__CHANNEL__:{id}" */
  readonly ref: `__CHANNEL__:${number}`;
  /** Whether the end marker has been seen and every message delivered. */
  readonly closed: boolean;
  toJSON(): `__CHANNEL__:${number}`;
  /** Stops delivering now: the callback is released without waiting for the end marker. */
  close(): void;
}

// Events ---------------------------------------------------------------------

/**
 * The page's own events and their payloads: declare them by merging into
 * this interface, e.g.
 *   declare module '@brevalon/quenora-api' { interface AppEvents { 'order-saved': { id: number } } }
 */
export interface AppEvents {}

type KnownEvents = Events & AppEvents;

/**
 * An event name as `listen` and `emit` take it: one of the shell's events,
 * one of the page's own (AppEvents), or any other name the event-name rule
 * allows that does not begin with the shell's "kavra:" (in any case): a
 * misspelled shell event, or a name the shell refuses, is an error.
 */
export type EventName<E extends string> = E extends keyof KnownEvents
  ? E
  : CustomEventName<E, KnownEvents>;

/** The payload of an event: known for the shell's events and the page's declared ones. */
export type EventPayload<E extends string> = E extends keyof KnownEvents ? KnownEvents[E] : unknown;

/** What a listener gets. */
export interface Event<T> {
  event: string;
  /** The listener's event id. */
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;
/** Stops listening. */
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  /** Whose events to hear: an event target or a label (AnyLabel). Default: every emission. */
  target?: EventTarget | string;
}

/** Listens for `event`; resolves to the function that stops listening. */
export function listen<E extends string>(
  event: EventName<E>,
  handler: EventCallback<EventPayload<E>>,
  options?: ListenOptions
): Promise<UnlistenFn>;
/** As `listen`, for the first emission only. */
export function once<E extends string>(
  event: EventName<E>,
  handler: EventCallback<EventPayload<E>>,
  options?: ListenOptions
): Promise<UnlistenFn>;
/** Emits `event` with `payload` to every listener. */
export function emit<E extends string>(event: EventName<E>, payload?: EventPayload<E>): Promise<null>;
/** Emits `event` with `payload` to the listeners `target` (an event target or a label) matches. */
export function emitTo<E extends string>(
  target: EventTarget | string,
  event: EventName<E>,
  payload?: EventPayload<E>
): Promise<null>;

// Resources ------------------------------------------------------------------

/** A native object of the calling page, named by its resource id. */
export class Resource {
  protected constructor(rid: number);
  readonly rid: number;
  /** Whether close() has released it. */
  readonly closed: boolean;
  /** Releases the page's handle (once; later calls do nothing). */
  close(): Promise<void>;
}

/** An RGBA image: width × height × 4 bytes, rows top to bottom. */
export class Image extends Resource {
  static new(rgba: ArrayLike<number> | ArrayBuffer, width: number, height: number): Promise<Image>;
  /** A copy of the pixels. */
  rgba(): Promise<ArrayBuffer>;
  size(): Promise<ImageSize>;
}

/** Called with the item's menu id when the user activates it. */
export type MenuAction = (id: string) => void;
export type ItemIcon = IconValue | Image;

/** An element of a menu's items, as plain data (or an item the page holds). */
export type MenuItemData =
  | MenuItemBase
  | { item: PredefinedItem; text?: string }
  | { text: string; checked: boolean; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction }
  | { text: string; icon: ItemIcon; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction }
  | { text: string; items: MenuItemData[]; id?: string; enabled?: boolean; icon?: ItemIcon }
  | { text: string; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction };

/** A menu or item of the calling page. */
export class MenuItemBase extends Resource {
  /** The menu id (the page's own, or one the shell made). */
  readonly id: string;
  readonly kind: MenuKind;
}

interface Container {
  append(items: MenuItemData | MenuItemData[]): Promise<null>;
  prepend(items: MenuItemData | MenuItemData[]): Promise<null>;
  insert(items: MenuItemData | MenuItemData[], position: number): Promise<null>;
  remove(item: MenuItemBase): Promise<null>;
  removeAt(position: number): Promise<MenuEntry | null>;
  items(): Promise<MenuEntry[]>;
  get(id: string): Promise<MenuEntry | null>;
  /** Shows the menu as a context menu at `at` (in the window's client area) or at the cursor. */
  popup(at?: Position | null, window?: string | null): Promise<null>;
}
interface Labelled {
  text(): Promise<string>;
  setText(text: string): Promise<null>;
}
interface Enableable {
  isEnabled(): Promise<boolean>;
  setEnabled(enabled: boolean): Promise<null>;
}
interface WithAccelerator {
  /** "CmdOrCtrl+Shift+S"; null removes it. */
  setAccelerator(accelerator: string | null): Promise<null>;
}
interface WithIcon {
  setIcon(icon: ItemIcon | null): Promise<null>;
}

export interface Menu extends Container {}
/** A menu bar or context menu. */
export class Menu extends MenuItemBase {
  /** A menu from plain data. */
  static new(data?: { id?: string; items?: MenuItemData[] }): Promise<Menu>;
  /** The default menu (File, Edit, Window, Help). */
  static default(): Promise<Menu>;
  /** Makes it the application menu; resolves to the menu it replaces, or null. */
  setAsAppMenu(): Promise<Menu | null>;
  /** Makes it the menu bar of `window` (default: the page's); resolves to the one it replaces. */
  setAsWindowMenu(window?: string): Promise<Menu | null>;
}
export interface Submenu extends Container, Labelled, Enableable, WithIcon {}
export class Submenu extends MenuItemBase {
  static new(data: { text: string; id?: string; enabled?: boolean; icon?: ItemIcon; items?: MenuItemData[] }): Promise<Submenu>;
}
export interface MenuItem extends Labelled, Enableable, WithAccelerator {}
export class MenuItem extends MenuItemBase {
  static new(data: { text: string; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction }): Promise<MenuItem>;
}
export interface CheckMenuItem extends Labelled, Enableable, WithAccelerator {}
export class CheckMenuItem extends MenuItemBase {
  static new(data: { text: string; checked?: boolean; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction }): Promise<CheckMenuItem>;
  isChecked(): Promise<boolean>;
  setChecked(checked: boolean): Promise<null>;
}
export interface IconMenuItem extends Labelled, Enableable, WithAccelerator, WithIcon {}
export class IconMenuItem extends MenuItemBase {
  static new(data: { text: string; icon?: ItemIcon; id?: string; enabled?: boolean; accelerator?: string; action?: MenuAction }): Promise<IconMenuItem>;
}
export interface PredefinedMenuItem extends Labelled {}
export class PredefinedMenuItem extends MenuItemBase {
  static new(data: { item: PredefinedItem; text?: string }): Promise<PredefinedMenuItem>;
}
/** A child as a menu answers it. */
export type MenuEntry = Submenu | MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem;
