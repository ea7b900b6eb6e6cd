// The script class "MenuElement" over the program's menu bar. Every element
// here gives its id: the generated ids are another test's.

var made = [];
function element(type, text, location, id) {
  var e = new MenuElement(type, text, location, id);
  made.push(e.id);
  return e;
}

// Construction: argument checks and the fields it sets.
expectCode(function () { new MenuElement(); }, 20);
expectCode(function () { new MenuElement('command', 'x'); }, 20);
expectCode(function () { new MenuElement('entry', 'x', 'Tools', 'cf/bad'); }, 19);
expectCode(function () { MenuElement.create('menu', 'x'); }, 20);
expectCode(function () { MenuElement.find(); }, 20);
expectCode(function () { MenuElement.remove(); }, 20);
expectCode(function () { MenuElement.remove(''); }, 20);
expectCode(function () { MenuElement.remove(7); }, 20);
expect(MenuElement.remove('cf/never'), undefined);
expect(MenuElement.find('cf/never'), undefined);

var c = element('command', 'Conform', 'AT THE END OF Tools', ' cf / one ');
expect(c.id, 'cf/one');
expect(c.type, 'command');
expect(c.text, 'Conform');
expect(c.location, 'AT THE END OF Tools');
expect(c.enabled, true);
expect(c.checked, false);
expect(c.canBeChecked, true);
expect(c.separatorBefore, false);
expect(c.separatorAfter, false);
expect(c.help, '');
expect(c.icon, '');
expect(c.altDown, false);

// Both separators from the location; writes of the flags change nothing.
var s = element('command', 'Between', '-before BatchRename-', 'cf/two');
expect(s.separatorBefore, true);
expect(s.separatorAfter, true);
s.separatorBefore = false;
expect(s.separatorBefore, true);

// Read-only members refuse writes.
expectCode(function () { c.id = 'cf/other'; }, 3);
expect(c.id, 'cf/one');

// Stored texts and flags.
c.help = 'helps';
expect(c.help, 'helps');
c.icon = 5;
expect(c.icon, '5');
c.text = 'Renamed';
expect(c.text, 'Renamed');
c.enabled = false;
expect(c.enabled, false);
c.checked = true;
expect(c.checked, true);

// create: a command that exists answers 40, a menu gives itself.
expectCode(function () { MenuElement.create('command', 'Between', '-before BatchRename-'); }, 40);
expectCode(function () { MenuElement.create('command', 'Anything', 'Tools', 'cf/two'); }, 40);
var m = MenuElement.create('menu', 'Sub', 'at the end of Tools', 'cf/menu');
made.push(m.id);
MenuElement.create('menu', 'Sub', 'at the end of Tools').help = 'one element';
expect(m.help, 'one element');
expect(m.type, 'menu');
m.checked = true;
expect(m.checked, false);

// find: script elements as they are, built-in items as views.
MenuElement.find('cf/one').help = 'found';
expect(c.help, 'found');
var view = MenuElement.find('BatchRename');
expect(view.type, 'command');
expect(view.id, 'BatchRename');
expect(view.canBeChecked, false);
expect(MenuElement.find('Tools').type, 'menu');

for (var k in made) {
  MenuElement.remove(made[k]);
}
expect(MenuElement.find('cf/one'), undefined);
