#pragma once

class SystemeFenetres;

// The implementations of SystemeFenetres, one per window system; each lives in its own file.
SystemeFenetres &SystemeFenetresXcb();
SystemeFenetres &SystemeFenetresWayland();
SystemeFenetres &SystemeFenetresWindows();
