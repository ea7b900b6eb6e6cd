// The script-UI gallery: one dialog holding every element that has a native
// widget so far. New elements join it here.
var gallery = new Window("dialog", "Script UI Gallery");
gallery.alignChildren = "fill";

var texts = gallery.add("panel", undefined, "Static texts");
texts.alignChildren = "left";
texts.add("statictext", undefined, "A single line of static text");
texts.add("statictext", undefined, "A long single line that the gallery shortens at its end, as truncate says",
          {truncate: "end"}).preferredSize.width = 260;
texts.add("statictext", undefined, "Several lines of text\nwrapped in one static text,\nthree of them",
          {multiline: true});

var boxes = gallery.add("panel", undefined, "Check boxes");
boxes.orientation = "row";
boxes.add("checkbox", undefined, "Keep originals").value = true;
boxes.add("checkbox", undefined, "Open afterwards");
var off = boxes.add("checkbox", undefined, "Disabled");
off.enabled = false;

var sizes = gallery.add("panel", undefined, "Radio buttons");
sizes.orientation = "row";
sizes.add("radiobutton", undefined, "Small");
sizes.add("radiobutton", undefined, "Medium").value = true;
sizes.add("radiobutton", undefined, "Large");

var fields = gallery.add("panel", undefined, "Edit texts");
fields.alignChildren = "fill";
fields.add("edittext", undefined, "A single-line field");
fields.add("edittext", undefined, "secret", {noecho: true});
fields.add("edittext", undefined, "Read only", {readonly: true});
var notes = fields.add("edittext", undefined,
                       "A multi-line field that wraps its text at its edge and scrolls when it holds more lines " +
                       "than it shows: one, two, three, four, five, six, seven, eight.",
                       {multiline: true});
notes.preferredSize = [260, 48];

var values = gallery.add("panel", undefined, "Scroll bar");
values.alignChildren = "fill";
var bar = values.add("scrollbar", undefined, 30, 0, 100);
bar.preferredSize = [260, 16];

var styles = gallery.add("group");
styles.orientation = "row";
var names = ["etched", "black", "gray", "sunken", "raised"];
for (var i = 0; i < names.length; i++) {
  var p = styles.add("panel", undefined, names[i], {borderStyle: names[i]});
  p.preferredSize = [70, 50];
}

var drawn = gallery.add("panel", undefined, "Drawn by onDraw");
var canvas = drawn.add("group");
canvas.preferredSize = [260, 40];
canvas.onDraw = function () {
  var g = this.graphics;
  g.ellipsePath(0, 0, 60, 36);
  g.fillPath(g.newBrush(g.BrushType.SOLID_COLOR, [0.25, 0.5, 0.9]));
  g.newPath();
  g.rectPath(70, 4, 60, 28);
  g.strokePath(g.newPen(g.PenType.SOLID_COLOR, [0.8, 0.2, 0.2], 2));
  g.drawString("A script draws here", g.newPen(g.PenType.SOLID_COLOR, [0, 0, 0], 1), 140, 12);
};

gallery.add("panel", undefined, "").preferredSize.height = 2;

var buttons = gallery.add("group");
buttons.alignment = "right";
buttons.add("button", undefined, "Cancel", {name: "cancel"});
buttons.add("button", undefined, "OK", {name: "ok"});

gallery.show();
