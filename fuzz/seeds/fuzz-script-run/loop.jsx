var a = []; for (;;) { try { a.push(new Color()); while (true) {} } catch (e) {} finally { continue; } }
