// The script collection "Favorites": sections, argument checks and answers.
// Given: userRoot (fixed, "user"), standardRoot (fixed, "standard"),
// changeable (changeable, starting at "user") and base, a folder with the
// subfolders one to six and the file file.jpg; the user section is empty.

expect(userRoot.section, 'user');
expect(standardRoot.section, 'standard');
expect(changeable.section, 'user');

// A fixed root keeps its section; a changeable one follows "standard"
// and "user" and ignores other words.
userRoot.section = 'standard';
expect(userRoot.section, 'user');
changeable.section = 'standard';
expect(changeable.section, 'standard');
expect(changeable.length, standardRoot.length);
changeable.section = 'other';
expect(changeable.section, 'standard');
changeable.section = 'user';
expect(changeable.section, 'user');

// Argument checks.
expectCode(function () { userRoot.add(); }, 20);
expectCode(function () { userRoot.add('text'); }, 20);
expectCode(function () { userRoot.add(new Color()); }, 26);
expectCode(function () { userRoot.insert(); }, 20);
expectCode(function () { userRoot.remove(); }, 20);
expectCode(function () { userRoot.remove(1, 2); }, 20);
expectCode(function () { userRoot.contains(); }, 20);
expectCode(function () { userRoot.getChildren(); }, 20);
expectCode(function () { userRoot.enable(); }, 20);
expectCode(function () { userRoot.disable(); }, 20);
expectCode(function () { userRoot.addChild(new Thumbnail(base + 'one')); }, 20);
expectCode(function () { userRoot.addChild('a', 'b'); }, 20);
expectCode(function () { userRoot.associateWorkspace(new Thumbnail(base + 'one')); }, 20);
expectCode(function () { userRoot.associateWorkspace(new Thumbnail(base + 'one'), 'nowhere'); }, 19);
expectCode(function () { userRoot[0]; }, 41);

// A file is no favourite; a folder is, once.
expect(userRoot.add(new Thumbnail(base + 'file.jpg')), undefined);
expect(userRoot.length, 0);
expect(userRoot.add(new Thumbnail(base + 'one')), true);
expect(userRoot.add(new Thumbnail(base + 'one')), false);
expect(userRoot.length, 1);
expect(changeable.length, 1);
// An insert before an object of another class lands at the end and says so.
expectCode(function () { userRoot.insert(new Thumbnail(base + 'two'), new Color()); }, 26);
expect(userRoot[1].name, 'two');

// What the model does not hold.
expect(userRoot.remove(base + 'six'), false);
expect(userRoot.getChildren(base + 'six'), undefined);
expect(userRoot.contains(base + 'six'), false);
expect(userRoot.disable(base + 'six'), undefined);

userRoot.clearAll();
expect(userRoot.length, 0);
