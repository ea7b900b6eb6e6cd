// The script class "Navbar": the two bars of a browser window.
// Given: doc, the Document of an open browser window (fake script-UI objects running).

var top = doc.topNavbar;
expect(top.type, 'wendlin');
expect(top.height, 40);
expect(top.visible, false);
expect(top.id, 'topFilesystemNavbar');
expect(top.file, '');
expect(doc.bottomNavbar.id, 'bottomFilesystemNavbar');
expect(doc.navbars.filesystem.top.id, 'topFilesystemNavbar');
expect(doc.navbars.filesystem.bottom.id, 'bottomFilesystemNavbar');
expect(doc.navbars.web.top, undefined);

// The same height or type changes nothing; an unknown type answers 19.
top.height = 40;
expect(top.height, 40);
top.type = 'wendlin';
expectCode(function () { top.type = 'menu'; }, 19);
expect(top.type, 'wendlin');

// The bar answers to its window's members.
expect(top.add(), 1);
expect(top.add(), 2);

// execJS and print do nothing on a bar with a window.
expect(top.execJS('x'), undefined);
expect(top.print(), undefined);

top.id = 'mine';
expect(top.id, 'mine');
top.type = 'html';
expect(top.type, 'html');
expect(top.jsFuncs, undefined);
top.type = 'wendlin';
expect(top.type, 'wendlin');
