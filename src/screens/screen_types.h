#pragma once
// Registers the windows with the type registry (fields and the operations their buttons bind to).
void RegisterScreenTypes();
