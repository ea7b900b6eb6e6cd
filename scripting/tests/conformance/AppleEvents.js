// The script classes "MacOS" and "AEApp": applications by signature and
// the checks of a send. No process answers to a signature here (-600).

expectCode(function () { MacOS.appBySignature(); }, 20);
expectCode(function () { MacOS.appBySignature('abc', 'd'); }, 20);
expectCode(function () { MacOS.appBySignature('abc'); }, 20);
expectCode(function () { MacOS.appBySignature('abcde'); }, 20);
expect(typeof MacOS.appBySignature('abcd').sendAE, 'function');
expect(typeof MacOS.appBySignature(1234).sendAE, 'function');
expect(typeof MacOS.finder().sendAE, 'function');
expect(typeof MacOS.desktop(1, 2).sendAE, 'function');
expect(typeof new MacOS().appBySignature('8BIM').sendAE, 'function');

var app = MacOS.appBySignature('TVKa');
// The suite and event must be strings, before any process is looked for.
expectCode(function () { app.sendAE('aevt'); }, -50);
expectCode(function () { app.sendAE(1234, 'odoc'); }, -50);
expectCode(function () { app.sendAENoReply('aevt', 5); }, -50);
// Checked codes: no process has the signature.
expectCode(function () { app.sendAE('aevt', 'odoc'); }, -600);
expectCode(function () { app.sendAENoReply('aevt', 'odoc', 'a parameter'); }, -600);
expectCode(function () { MacOS.finder().sendAE('aevt', 'odoc', { keyword: 1 }); }, -600);
// The factory stands for "????" and answers its methods itself.
expectCode(function () { AEApp.sendAE('aevt', 'quit'); }, -600);
