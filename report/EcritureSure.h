#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Writes `octets` to the file named `chemin`, whole or not at all: a temporary file made in the
// target's folder, renamed over the target once written and synced. The name is taken as the
// bytes the system takes, never decoded and re-encoded, and a path of any length is reached
// folder by folder. A symbolic link at the target is followed only when the user owns it and
// it leads to an existing file; a link of another user, or one that leads nowhere, is refused
// (another local user could otherwise choose where the user's file goes). Only an ordinary
// file is replaced, keeping its permissions and owner. Empty on success, otherwise the
// reason in French.
std::optional<QString> EcrireSurement(const QByteArray &chemin, QByteArrayView octets);

// What a system error (errno) means for the user, in French.
QString RaisonSysteme(int erreur);

// The bytes as a message shows them: valid UTF-8 as text, control characters and bytes that
// are not UTF-8 as escapes ("\r", "\t", "\xFF"), so that nothing in a message is invisible.
QString TexteLisible(QByteArrayView octets);

// Why the report was not saved at `chemin`, as the user reads it.
QString EchecEnregistrement(const QByteArray &chemin, const QString &raison);
