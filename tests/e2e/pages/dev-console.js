// Console calls whose lines the development build's test reads on standard
// error; each starts with its own marker. The last call says the others are
// done.
;(function () {
  class Point {
    constructor () {
      this.x = 1
      this.y = 2
    }
  }
  console.log('c1', { a: 1, b: 'x', c: { d: 1 }, e: [1, 2], f: null })
  console.log('c2', [1, 'two', null, undefined, true])
  console.info('c3 %s has %d items, %o%c, %i%%, %s', 'cart', 3.7, { k: 'v' }, 'color: red', -2.5)
  console.warn('c4 ctl\u001b[31m\ttab\nline\u009b\u0000end')
  console.error('c5 failed:', new Error('boom'))
  console.log('c6', { p1: 1, p2: 2, p3: 3, p4: 4, p5: 5, p6: 6 })
  console.debug('c7', new Point())
  console.log('c8', 'text', 42, -0, 12n, true, undefined, null)
  console.log('c9', new Map([['a', 1]]), new Set([1, 2]))
  const lazy = { get g () { return 'ran' }, n: [] }
  console.log('c10 %o and %s', 'q', lazy, lazy)
  console.log('c-done')
})()
