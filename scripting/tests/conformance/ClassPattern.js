// What every script class shares, on the runner's test class "Probe":
// member ids, the factory, codes from thrown errors, '==' and new objects.

// The factory answers what the library's base answers: no members of its own.
expect(Probe.value, undefined);
expect(Probe.twin, undefined);
expect(typeof new Probe(3).value, "number");

// Members by id.
expect(new Probe(3).value, 3);
expect((function () { var p = new Probe(3); p.value = 9; return p.value; })(), 9);
expect((function () { var p = new Probe(); p.own = "kept"; return p.own; })(), "kept");
expect(new Probe().missing, undefined);
expectCode(function () { new Probe().label = "x"; }, 3);

// Codes.
expectCode(function () { new Probe().unserved(); }, 24);
expectCode(function () { new Probe().fail(46); }, 46);
expectCode(function () { new Probe().fail(19); }, 19);
expectCode(function () { new Probe().boom(); }, 54);
expectCode(function () { new Probe(1, 2); }, 20);

// Equality: two reads of one thing are equal yet distinct objects.
expect((function () { var p = new Probe(5); return p.twin == p.twin; })(), true);
expect((function () { var p = new Probe(5); return p.twin === p.twin; })(), false);
expect((function () { var p = new Probe(5); return p == p.twin; })(), true);
expect(new Probe(1) == new Probe(2), false);
expect(new Probe(1) == new Color(), false);
expect(new Probe(1) == { value: 1 }, false);
expect(new Probe(1) != new Probe(2), true);

// Enumeration leaves out members with bit 0x80 ("==" and "hidden").
expect((function () { var n = []; for (var k in new Probe()) n.push(k); return n.join(); })(),
       "value,label,twin,unserved,fail,boom");
expect(new Probe().hidden, 7);
