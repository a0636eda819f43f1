// Replaced by the stand-in server's sources.
