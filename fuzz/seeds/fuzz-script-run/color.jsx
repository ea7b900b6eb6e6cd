#target kelvra
var c = new Color(10, 20, 30, 40);
c.alpha = 300; c.number = -1;
var s = c.toString() + String(c == new Color()) + [c.red, c.green].join();
for (var k in c) { s += k; }
try { c.toString = 1; } catch (e) { s += e.number; }
s;
