#pragma once
// The first start of a new installation: the database file does not exist yet, and the user may
// create it (empty, or with the demonstration workshop) instead of meeting the engine's error.

// When the database is a local file that does not exist, asks whether to create it and with which
// data, and creates it from the scripts of SqlFolder(). True when the database exists afterwards or
// is not a local file (a server's database is the server's business); false, after one message that
// says why, when the user declined or the creation failed: the start then goes no further.
bool OffriNuovoDatabase();
