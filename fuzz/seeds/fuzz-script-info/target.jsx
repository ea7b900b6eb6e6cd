  //@target "kelvra-4.0"
var a;
