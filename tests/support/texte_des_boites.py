#!/usr/bin/python3
"""Prints the text of the message boxes that KORVELIN shows, as a screen reader reads them
through the accessibility bus (AT-SPI): for each showing dialog or alert of the program other
than its main window, the names of its labels, one a line, then a line "--".

Usage: texte_des_boites.py [SECONDS]. Waits up to SECONDS (default 10) for the program to show
one; exit code 1 when none came. Run inside the D-Bus session whose accessibility bus the program
joined (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
"""

import sys
import time

import pyatspi


def enfants(objet):
    resultat = []
    for i in range(objet.childCount):
        enfant = objet.getChildAtIndex(i)
        if enfant is not None:
            resultat.append(enfant)
    return resultat


def descendants(objet):
    for enfant in enfants(objet):
        yield enfant
        yield from descendants(enfant)


def montre(objet):
    return objet.getState().contains(pyatspi.STATE_SHOWING)


def boites():
    textes = []
    for application in enfants(pyatspi.Registry.getDesktop(0)):
        if application.name != "korvelin":
            continue
        for fenetre in enfants(application):
            if fenetre.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and montre(fenetre):
                textes.append([o.name for o in descendants(fenetre)
                               if o.getRole() == pyatspi.ROLE_LABEL and o.name and montre(o)])
    return textes


def main():
    fin = time.monotonic() + (float(sys.argv[1]) if len(sys.argv) > 1 else 10.0)
    while True:
        trouvees = [b for b in boites() if b]
        if trouvees:
            for boite in trouvees:
                for ligne in boite:
                    print(ligne)
                print("--")
            return 0
        if time.monotonic() > fin:
            return 1
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
