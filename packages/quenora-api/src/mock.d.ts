// The test double of the shell's bridge (see mock.js).
import type { Args, CommandName, EventName, EventPayload, EventTarget, Result } from './index.js'

export interface MockCall {
  cmd: string;
  /** The arguments as the shell receives them (JSON, after the bridge's encoding). */
  args: any;
  options: unknown;
}

export interface HandlerCall {
  cmd: string;
  /** The label of the calling window and web view. */
  label: string;
  mock: Mock;
}

/** What a handler answers: the result, or a promise of it; raw-byte results as an ArrayBuffer or Uint8Array. */
export type Handler<C extends string> = (
  args: C extends CommandName ? Args<C> : any,
  call: HandlerCall
) => (C extends CommandName ? Result<C> | ArrayBufferView : unknown) | Promise<C extends CommandName ? Result<C> | ArrayBufferView : unknown>;

export type Handlers = { [C in CommandName]?: Handler<C> } & { [cmd: string]: Handler<string> | undefined };

export interface MockOptions {
  handlers?: Handlers;
  /** The label of the window and its web view; default "main". */
  label?: string;
  /** How raw-byte results arrive: "arraybuffer" (the custom protocol) or "array" (the message channel's array of numbers). */
  rawAs?: "arraybuffer" | "array";
}

export interface ChannelSender {
  /** Sends one message; answers its index. */
  send(message: unknown): number;
  /** Sends the end marker. */
  end(): void;
}

/** A handler throws one to reject its call with `value` as the shell's rejection. */
export class Rejection {
  constructor(value: unknown);
  readonly value: unknown;
}

export interface Mock {
  readonly label: string;
  /** Every call the page made, in order. */
  readonly calls: MockCall[];
  callsOf(cmd: string): MockCall[];
  /** Answers `cmd` with `handler`; replaces the double's own fake of it. */
  handle<C extends string>(cmd: C, handler: Handler<C>): Mock;
  /**
   * Emits as the shell does: to every listener, or to those `target` matches.
   * Typed as the page's `emit`: a misspelled shell event or a payload of the
   * wrong shape is an error.
   */
  emit<E extends string>(event: EventName<E>, payload?: EventPayload<E>, target?: EventTarget): void;
  listeners(event?: string): { id: number; event: string; target: EventTarget }[];
  /** A channel the page passed (its reference), as the shell sends to it. */
  channel(ref: string): ChannelSender;
  /** The user activates the menu item with this menu id. */
  activateMenuItem(id: string): void;
  readonly resources: Map<number, unknown>;
  /** Removes the globals it installed. */
  uninstall(): void;
}

/** The shell's rejection of a call before any command runs (access, unanswered command, arguments), or undefined. */
export function refusal(cmd: string, payload: unknown): string | undefined;

/** Installs the double on globalThis. */
export function installMock(options?: MockOptions): Mock;
