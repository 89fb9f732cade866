#pragma once

#include <QString>

// The CUPS back end is a module loaded at the first print (cups/). For a test of a system where
// it cannot be loaded: the file to load instead, set before the first print of the process.
void NommerModuleCupsPourEssai(const QString &fichier);
