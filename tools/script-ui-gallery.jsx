// The script-UI gallery: one dialog holding every element that has a native
// widget. New elements join it here.
var gallery = new Window("dialog", "Script UI Gallery");
gallery.alignChildren = "fill";
var columns = gallery.add("group");
columns.alignChildren = "top";
var left = columns.add("group");
left.orientation = "column";
left.alignChildren = "fill";
var right = columns.add("group");
right.orientation = "column";
right.alignChildren = "fill";

var texts = left.add("panel", undefined, "Static texts");
texts.alignChildren = "left";
texts.add("statictext", undefined, "A single line of static text");
texts.add("statictext", undefined, "A long single line that the gallery shortens at its end, as truncate says",
          {truncate: "end"}).preferredSize.width = 260;
texts.add("statictext", undefined, "Several lines of text\nwrapped in one static text,\nthree of them",
          {multiline: true});

var boxes = left.add("panel", undefined, "Check boxes");
boxes.orientation = "row";
boxes.add("checkbox", undefined, "Keep originals").value = true;
boxes.add("checkbox", undefined, "Open afterwards");
var off = boxes.add("checkbox", undefined, "Disabled");
off.enabled = false;

var sizes = left.add("panel", undefined, "Radio buttons");
sizes.orientation = "row";
sizes.add("radiobutton", undefined, "Small");
sizes.add("radiobutton", undefined, "Medium").value = true;
sizes.add("radiobutton", undefined, "Large");

var fields = left.add("panel", undefined, "Edit texts");
fields.alignChildren = "fill";
fields.add("edittext", undefined, "A single-line field");
fields.add("edittext", undefined, "secret", {noecho: true});
fields.add("edittext", undefined, "Read only", {readonly: true});
var notes = fields.add("edittext", undefined,
                       "A multi-line field that wraps its text at its edge and scrolls when it holds more lines " +
                       "than it shows: one, two, three, four, five, six, seven, eight.",
                       {multiline: true});
notes.preferredSize = [260, 48];

var values = right.add("panel", undefined, "Scroll bar, slider and progress bars");
values.alignChildren = "fill";
var bar = values.add("scrollbar", undefined, 30, 0, 100);
bar.preferredSize = [260, 16];
values.add("slider", undefined, 60, 0, 100).preferredSize = [260, 18];
values.add("progressbar", undefined, 40, 100).preferredSize = [260, 12];
values.add("progressbar", undefined, 0, NaN).preferredSize = [260, 12];

var choices = right.add("panel", undefined, "Drop-down lists");
choices.orientation = "row";
var formats = choices.add("dropdownlist", undefined, ["JPEG", "TIFF", "-", "PNG"]);
formats.selection = 1;
var order = choices.add("dropdownlist", undefined, ["Name", "Date taken", "Size"]);
order.title = "Sort by:";
order.selection = 0;

var styles = right.add("group");
styles.orientation = "row";
var names = ["etched", "black", "gray", "sunken", "raised"];
for (var i = 0; i < names.length; i++) {
  var p = styles.add("panel", undefined, names[i], {borderStyle: names[i]});
  p.preferredSize = [70, 50];
}

var pages = right.add("tabbedpanel");
pages.alignChildren = "fill";
var general = pages.add("tab", undefined, "General");
general.add("checkbox", undefined, "Show hidden files").value = true;
var advanced = pages.add("tab", undefined, "Advanced");
advanced.add("statictext", undefined, "Cache size");
var network = pages.add("tab", undefined, "Network");
network.enabled = false;
pages.selection = general;

var drawn = right.add("panel", undefined, "Drawn by onDraw");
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

var pictures = right.add("panel", undefined, "Images, icon buttons and custom controls");
pictures.orientation = "row";
pictures.alignChildren = "center";
pictures.add("image", undefined, "SystemInformationIcon");
pictures.add("iconbutton", undefined, "SystemFolderIcon");
pictures.add("iconbutton", undefined, "SystemWarningIcon", {style: "toolbutton", toggle: true}).value = true;
pictures.add("iconbutton", undefined, "SystemErrorIcon", {style: "toolbutton"});
var dial = pictures.add("customBoundedValue");
dial.preferredSize = [44, 44];
dial.value = 70;
dial.onDraw = function () {
  var g = this.graphics;
  g.ellipsePath(2, 2, 40, 40);
  g.strokePath(g.newPen(g.PenType.SOLID_COLOR, [0.3, 0.3, 0.3], 2));
  var a = Math.PI * (0.75 + 1.5 * this.value / 100);
  g.newPath();
  g.moveTo(22, 22);
  g.lineTo(22 + 16 * Math.cos(a), 22 + 16 * Math.sin(a));
  g.strokePath(g.newPen(g.PenType.SOLID_COLOR, [0.8, 0.2, 0.2], 3));
};
var swatch = pictures.add("customView");
swatch.preferredSize = [44, 44];
swatch.onDraw = function () {
  var g = this.graphics;
  g.rectPath(0, 0, 44, 44);
  g.fillPath(g.newBrush(g.BrushType.SOLID_COLOR, [0.95, 0.75, 0.2]));
  g.drawString("view", g.newPen(g.PenType.SOLID_COLOR, [0, 0, 0], 1), 8, 14);
};
pictures.add("customButton").image = "SystemFolderOpenIcon";

var lists = gallery.add("panel", undefined, "List boxes and a tree view");
lists.orientation = "row";
lists.alignChildren = "top";
var files = lists.add("listbox", undefined, undefined,
                      {numberOfColumns: 3, showHeaders: true, columnTitles: ["Name", "Size", "Rating"],
                       multiselect: true});
var rows = [["IMG_0012.JPG", "2.4 MB", "4"], ["IMG_0013.JPG", "2.1 MB", "2"], ["Notes.txt", "3 KB", ""],
            ["Holiday.mov", "88 MB", "5"], ["Scan.pdf", "640 KB", "1"]];
for (var r = 0; r < rows.length; r++) {
  var row = files.add("item", rows[r][0]);
  row.subItems[0].text = rows[r][1];
  row.subItems[1].text = rows[r][2];
}
files.items[1].image = "SystemFolderIcon";
files.preferredSize = [300, 100];
files.selection = [0, 3];
var plain = lists.add("listbox", undefined, ["Keep originals", "Rename on import", "Open afterwards"]);
plain.items[0].checked = true;
plain.items[1].checked = false;
plain.items[2].checked = true;
plain.items[2].enabled = false;
plain.preferredSize = [200, 100];
plain.selection = 1;
var tree = lists.add("treeview");
var trips = tree.add("node", "Trips");
trips.add("item", "Iceland 2025");
trips.add("item", "Lisbon");
var family = tree.add("node", "Family");
family.add("item", "Birthdays");
tree.add("item", "Unsorted");
tree.preferredSize = [200, 100];
trips.expanded = true;
tree.selection = trips.items[1];

gallery.add("panel", undefined, "").preferredSize.height = 2;

var buttons = gallery.add("group");
buttons.alignment = "right";
buttons.add("button", undefined, "Cancel", {name: "cancel"});
buttons.add("button", undefined, "OK", {name: "ok"});

gallery.show();
