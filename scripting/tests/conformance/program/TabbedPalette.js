// The script class "TabbedPalette" in a browser window.
// Given: doc, the Document of an open browser window (fake script-UI objects running).

expect(new TabbedPalette(doc, 'Web', 'conf1', 'web', 'file:///x/a.html', 'center').type, 'web');
var web = doc.palettes.filter(function (p) { return p.id == 'conf1'; })[0];
expect(web.title, 'Web');
expect(web.url, 'file:///x/a.html');
expect(web.content, undefined);
expect(web.showMenuItem, true);
expect(web.visible, true);
web.title = 'Page';
expect(web.title, 'Page');
web.showMenuItem = false;
expect(web.showMenuItem, false);
web.id = 'conf1b';
expect(web.id, 'conf1b');

// Argument checks: 20.
expectCode(function () { new TabbedPalette(doc, 'Again', 'conf1b', 'web', ''); }, 20);
expectCode(function () { new TabbedPalette(doc, 'Menu', 'conf2', 'menu'); }, 20);
expectCode(function () { new TabbedPalette('doc', 'Web', 'conf3', 'web'); }, 20);
expectCode(function () { new TabbedPalette(doc, 'Web', 'conf4'); }, 20);
expectCode(function () { web.setLocation(); }, 20);
expect(web.setLocation('left', 'bottom'), undefined);

// A built-in panel's palette.
var builtIn = doc.palettes[0];
expect(builtIn.type, 'kelvra');
expect(builtIn.url, undefined);
expect(builtIn.content, undefined);

// A vimble palette loads its address like a web one.
var vimble = new TabbedPalette(doc, 'Anim', 'conf5', 'vimble', 'file:///x/m.swf', 'unused', 'right');
expect(vimble.type, 'vimble');
expect(vimble.url, 'file:///x/m.swf');

// Hidden and shown again.
var shown = new TabbedPalette(doc, 'Shown', 'conf6', 'web', '', 'center');
shown.visible = false;
expect(shown.visible, false);
shown.visible = true;
expect(shown.visible, true);

// After remove every member answers 2.
web.remove();
expectCode(function () { web.title; }, 2);
expectCode(function () { web.remove(); }, 2);
