// The script class "Color": packed 0xAARRGGBB, its channels and its text.

expect(new Color().number, 4278190080);
expect(new Color().toString(), "#FF000000");
expect(new Color(300, -5, 128).red, 255);
expect(new Color(300, -5, 128).green, 0);
expect(new Color(300, -5, 128).blue, 128);
expect(new Color(300, -5, 128).alpha, 255);
expect(new Color(10, 20, 30, 128).toString(), "#800A141E");
expect(new Color(1, 2).number, 0);
expect(new Color(1, 2).toString(), "#00000000");
expect(new Color({}).number, 0);
expect(new Color(0x12345678).toString(), "#12345678");
expect((function () { var c = new Color("red"); c.alpha = 0x40; return c.toString(); })(), "#40FF0000");
expect((function () { var c = new Color(); c.number = -1; return [c.alpha, c.red, c.green, c.blue].join(); })(),
       "255,255,255,255");
expect((function () { var c = new Color(); c.green = 0x80; c.blue = 0xC0; c.red = 999; return c.toString(); })(),
       "#FFFF80C0");

// Text read as VariantToColor reads it.
expect(new Color("#ff0000").number, 0x00FF0000);
expect(new Color("#ffff0000").number, 0xFFFF0000);
expect(new Color("RED").number, 0xFFFF0000);
expect(new Color("ff0000").number, 0xFF000000);
expect(new Color("0xff0000").number, 0xFF000000);
expect(new Color("#zz").number, 0);
expect(new Color("Teal").toString(), "#FF008080");

// The factory itself has no channels.
expect(Color.red, undefined);
