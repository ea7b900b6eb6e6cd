// The script classes "TextPanelette", "ThumbnailPanelette" and "IconListPanelette": blocks of an inspector panel.

function pairs(n) { var a = []; for (var i = 0; i < n; i++) a.push(['k' + i, 'v' + i]); return a; }

expectCode(function () { new TextPanelette('a', 'b', '[[this]]'); }, 20);
expect(new TextPanelette('a', 'b', '[[this]]', pairs(50)).keyValuePairs.length, 42);
expect(new TextPanelette('a', 'b', '[[this]]', pairs(50)).keyValuePairs[41].join('='), 'k41=v41');
expect(new TextPanelette('a', 'b', '[[this]]', pairs(3)).keyValuePairs[0].length, 2);
// The limit counts the entries read: a short entry inside the first 42 leaves 41 pairs.
expect((function () { var p = pairs(50); p[0] = ['only']; return new TextPanelette('a', 'b', '', p).keyValuePairs.length; })(), 41);
expect(new TextPanelette('a', 'b', [], []).thumbnails.length, 0);
expect(new TextPanelette(1, 2, '[[these]]', [[3, 4]]).name + new TextPanelette(1, 2, '', []).titleMarkup, '12');
expect(new TextPanelette('a', 'b', '', [[3, 4]]).keyValuePairs[0][1], '4');
expect((function () { var p = new TextPanelette('a', 'b', '', []); p.titleMarkup = 'T'; p.keyValuePairs = pairs(2);
                      return p.titleMarkup + p.keyValuePairs.length; })(), 'T2');
// A rename goes through the app object's panels; without an app object nothing happens.
expect((function () { var p = new TextPanelette('a', 'b', '', []); p.name = 'renamed'; return p.name; })(), 'a');
expect(new TextPanelette('a', 'b', '', []).textPosition, undefined);

expectCode(function () { new ThumbnailPanelette('a', 'b', '', [], 'Right'); }, 20);
expectCode(function () { new ThumbnailPanelette('a', 'b', ''); }, 20);
expect(new ThumbnailPanelette('a', 'b', '', []).textPosition, 'below');
expect(new ThumbnailPanelette('a', 'b', '', [], 'right').textPosition, 'right');
expect((function () { var p = new ThumbnailPanelette('a', 'b', '', []); p.textPosition = 'BOTTOM'; return p.textPosition; })(),
       'BOTTOM');
expect((function () { var p = new ThumbnailPanelette('a', 'b', '', []); p.textPosition = 'left'; return p.textPosition; })(),
       'right');
expect(new ThumbnailPanelette('a', 'b', '', pairs(45)).keyValuePairs.length, 42);

expectCode(function () { new IconListPanelette('a', 'b'); }, 20);
expectCode(function () { new IconListPanelette('a', 'b', [{text1: 'x'}, 7]); }, 19);
expectCode(function () { new IconListPanelette('a', 'b', [{text1: 'x', text2: 'y'}]).rows; }, 19);
expect(new IconListPanelette('a', 'b', [{text1: 'x'}, {}]).name, 'a');
// The lists form: texts give pairs with an empty key, arrays give key and value.
expectCode(function () { new IconListPanelette('a', 'b', '', ['one', 'two']).rows; }, 19);
expect(new IconListPanelette('a', 'b', '', ['one']).titleMarkup, 'b');
expect(new IconListPanelette('a', 'b', '', []).keyValuePairs, undefined);
