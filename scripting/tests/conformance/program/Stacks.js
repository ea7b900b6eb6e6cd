// The script classes "KelvraDomStack" and "StackProperties": a window's
// stacks, their thumbnails and their properties.
// Given: stacks, the document's stacks: an expanded stack of a.jpg, b.jpg
// and c.jpg, then a collapsed one of x.jpg, y.jpg and z.jpg (x on top);
// the first stack's record holds the whole number 7 under "fromFile".

function names(list) {
  var out = [];
  for (var i = 0; i < list.length; ++i) {
    out.push(list[i].name);
  }
  return out.join();
}

expect(stacks.length, 2);
expect(stacks[0].isValid(), true);
expect(stacks[1].isValid(), true);

// Thumbnails: an expanded stack in cell order; a collapsed one its top,
// then its hidden members in the pane's order.
expect(names(stacks[0].thumbnails), 'a.jpg,b.jpg,c.jpg');
expect(names(stacks[1].thumbnails), 'x.jpg,y.jpg,z.jpg');
expect(stacks[0].thumbnails[0].toString(), '[object Thumbnail]');

// Properties keep booleans; whole numbers and texts read back as text;
// a number the record stored reads as a number.
var p = stacks[0].properties;
p.flag = true;
p.count = 12;
p.note = 'n';
expect(p.flag, true);
expect(p.count, '12');
expect(typeof p.count, 'string');
expect(p.note, 'n');
expect(p.fromFile, 7);
// The same record seen through a new stack object.
expect(stacks[0].properties.flag, true);
// Each stack keeps its own.
expectCode(function () { return stacks[1].properties.flag; }, 2);

// Undefined removes a property; a removed or unknown name answers 2.
p.note = undefined;
expectCode(function () { return p.note; }, 2);
expectCode(function () { return p.never; }, 2);
p.flag = false;
expect(p.flag, false);

// Scripts make neither class.
expect(typeof KelvraDomStack, 'undefined');
expect(typeof StackProperties, 'undefined');
