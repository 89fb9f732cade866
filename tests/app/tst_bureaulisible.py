#!/usr/bin/python3
"""The windows read from the X server's pixels: their texts keep 4.5:1 against their background
under the default, a dark and a high-contrast desktop scheme, and every field keeps its one-pixel
border on its four sides at 100, 125, 150, 175 and 200 %.

Starts the real program on a private X server with openbox for each row of the tables, takes the
window's picture (ImageMagick's import) and measures it (PIL). The dark and high-contrast schemes
come as on a desktop: GTK's Adwaita-dark through Qt's GTK platform theme, a white-on-black scheme
through qt6ct.

Usage: tst_bureaulisible.py PROGRAM. A missing server or tool fails the test: it is never skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tst_bureauaccessibilite import DELAI, Echec, Processus, attendre, demarrer_x  # noqa: E402

# Every field of the main window, in logical pixels: x, y, width, height (all at x 312, 105 wide).
CHAMPS = {
    "EditNOM": (312, 110, 105, 19), "EditPRENOM": (312, 134, 105, 19), "EditNAISSANCE": (312, 158, 105, 19),
    "EditEXAMEN": (312, 183, 105, 19), "COMBOSEX": (312, 207, 105, 19), "EDITFREQUENCE": (312, 230, 105, 20),
    "EDITINTERVALLE": (312, 256, 105, 19), "EDITMAXIMAL": (312, 280, 105, 20), "EDITBAZETT": (312, 336, 105, 19),
    "EDITFRIDERICIA": (312, 360, 105, 19), "EDITHODGES": (312, 384, 105, 19), "EDITKARJALAINEN": (312, 408, 105, 19),
    "EDITRAUTAHARJU": (312, 432, 105, 19), "EDITSAGIE": (312, 456, 105, 19),
}
# Texts on the window's face, each in a box that holds its text and its background only.
TEXTES = {
    "Nom": (24, 112, 40, 17), "Fréquence cardiaque": (24, 232, 150, 17), "Formule de FRIDERICIA": (24, 360, 200, 17),
    "Calcul de l' intervalle QT corrigé": (24, 308, 250, 20), "© KORVELIN": (660, 458, 90, 21),
    "the contact link": (300, 530, 190, 21), "the credit line": (150, 508, 490, 22),
}
# The secondary windows, opened by their button in the main window (its centre, logical pixels),
# and texts of theirs in their fixed colours (maroon, olive, navy, black; a link).
FICHES = {
    "Formules": ((705, 298), {"Intervalle QT corrigé": (24, 16, 185, 18), "Formule de KARJALAINEN": (24, 91, 225, 18),
                              "L' intervalle QT est long...": (24, 200, 600, 18),
                              "Formule de BAZETT": (24, 40, 160, 18)}),
    "A propos": ((705, 336), {"L'équipe KORVELIN": (100, 92, 200, 24), "Site Web :": (60, 184, 77, 19),
                              "the web link": (143, 184, 200, 18)}),
}
BORDURE = (160, 150, 131)  # the fields' border colour

SCHEMAS = {
    "default": {},
    "dark (Adwaita-dark)": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
    "high contrast, inverse": {"QT_QPA_PLATFORMTHEME": "qt6ct"},
}

# Qt 6.4's GTK theme gives a program its own dark palette for a dark GTK theme and its light one
# for any other, a high-contrast one included; desktops without it give Qt their colours through
# qt6ct. This one is white on black, as GNOME's inverse high-contrast theme: QPalette's roles in
# their order (window text, button, light, midlight, dark, mid, text, bright text, button text,
# base, window, shadow, highlight, highlighted text, link, visited link, alternate base, none,
# tooltip base, tooltip text, placeholder).
CONTRASTE_INVERSE = ", ".join(["#ffffffff", "#ff000000", "#ffffffff", "#ffffffff", "#ffffffff", "#ffffffff",
                               "#ffffffff", "#ffffffff", "#ffffffff", "#ff000000", "#ff000000", "#ffffffff",
                               "#ffffff00", "#ff000000", "#ff00ffff", "#ffff00ff", "#ff000000", "#ff000000",
                               "#ff000000", "#ffffffff", "#ffc0c0c0"])
ECHELLES = [1, 1.25, 1.5, 1.75, 2]


def canal(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4


def luminance(p):
    return 0.2126 * canal(p[0]) + 0.7152 * canal(p[1]) + 0.0722 * canal(p[2])


def contraste(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def extremes(image, boite):
    """The darkest and the lightest pixel of the box: a text's core and its background."""
    pixels = list(image.crop(boite).getdata())
    return min(pixels, key=luminance), max(pixels, key=luminance)


def pres(p, q, ecart=40):
    return all(abs(a - b) <= ecart for a, b in zip(p[:3], q))


def ligne_de_bordure(image, points):
    """Whether most of these pixels have the border's colour."""
    return sum(pres(image.getpixel(pt), BORDURE) for pt in points) >= 0.8 * len(points)


def cotes_manquants(image, champ, echelle):
    x, y, l, h = (round(v * echelle) for v in champ)
    bande = range(-1, max(2, round(echelle)) + 1)  # where a one-pixel line may land, rounded
    manque = []
    milieu_x = range(x + 4 * round(echelle), x + l - 4 * round(echelle))
    milieu_y = range(y + 4 * round(echelle), y + h - 4 * round(echelle))
    if not any(ligne_de_bordure(image, [(i, y + d) for i in milieu_x]) for d in bande):
        manque.append("top")
    if not any(ligne_de_bordure(image, [(i, y + h - 1 - d) for i in milieu_x]) for d in bande):
        manque.append("bottom")
    if not any(ligne_de_bordure(image, [(x + d, j) for j in milieu_y]) for d in bande):
        manque.append("left")
    if not any(ligne_de_bordure(image, [(x + l - 1 - d, j) for j in milieu_y]) for d in bande):
        manque.append("right")
    return manque


def photographier(programme, affichage, dossier, environnement_en_plus, echelle, fiches=False):
    """The main window's picture, and with `fiches` those of the secondary windows by title."""
    from PIL import Image
    processus = Processus()
    environnement = dict(os.environ, DISPLAY=affichage, LANG="fr_FR.UTF-8", QT_QPA_PLATFORM="xcb",
                         XDG_CONFIG_HOME=os.path.join(dossier, "configuration"),
                         QT_SCALE_FACTOR=str(echelle), QT_LOGGING_RULES="qt.qpa.*=false")
    for cle in ("LC_ALL", "QT_QPA_PLATFORMTHEME", "GTK_THEME"):
        environnement.pop(cle, None)
    environnement.update(environnement_en_plus)
    try:
        korvelin = processus.lancer([programme], env=environnement, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

        def fenetre():
            if korvelin.poll() is not None:
                raise Echec("the program ended with %s" % korvelin.returncode)
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^KORVELIN 1.0$"],
                               env=environnement, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            return r.stdout.split()[0].decode() if r.returncode == 0 and r.stdout.split() else None

        identifiant = attendre(fenetre, "the main window")
        fichier = os.path.join(dossier, "ecran.png")
        # The first paint and the start-up Valider are done within this.
        time.sleep(1.0)
        subprocess.run(["import", "-window", identifiant, fichier], env=environnement, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        image = Image.open(fichier).convert("RGB")
        if not fiches:
            return image
        images = {}
        for titre, ((x, y), _) in FICHES.items():
            subprocess.run(["xdotool", "mousemove", "--window", identifiant, str(x), str(y), "click", "1"],
                           env=environnement, check=True)

            def fiche():
                r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % titre],
                                   env=environnement, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                return r.stdout.split()[0].decode() if r.returncode == 0 and r.stdout.split() else None

            autre = attendre(fiche, "the %s window" % titre)
            time.sleep(0.5)
            subprocess.run(["import", "-window", autre, fichier], env=environnement, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            images[titre] = Image.open(fichier).convert("RGB")
            # A right-click closes it.
            subprocess.run(["xdotool", "mousemove", "--window", autre, "200", "150", "click", "3"],
                           env=environnement, check=True)
            attendre(lambda: fiche() is None, "the %s window to close" % titre)
        return image, images
    finally:
        processus.arreter()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    programme = os.path.abspath(sys.argv[1])
    for outil in ("xdotool", "import", "openbox", "qt6ct"):
        if not shutil.which(outil):
            print("FAIL: %s is missing (packages xdotool, imagemagick, openbox, qt6ct)" % outil, file=sys.stderr)
            return 1
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("FAIL: PIL is missing (package python3-pil)", file=sys.stderr)
        return 1
    processus = Processus()
    dossier = tempfile.mkdtemp(prefix="korvelin-lisible-")
    fautes = []
    configuration = os.path.join(dossier, "configuration", "qt6ct")
    os.makedirs(configuration)
    with open(os.path.join(configuration, "contraste.conf"), "w") as f:
        f.write("[ColorScheme]\n" + "".join("%s_colors=%s\n" % (groupe, CONTRASTE_INVERSE)
                                            for groupe in ("active", "inactive", "disabled")))
    with open(os.path.join(configuration, "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\n"
                % os.path.join(configuration, "contraste.conf"))
    try:
        affichage = demarrer_x(processus)
        processus.lancer(["openbox"], env=dict(os.environ, DISPLAY=affichage),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        for schema, environnement in SCHEMAS.items():
            image, images = photographier(programme, affichage, dossier, environnement, 1, fiches=True)
            for titre, (_, textes) in FICHES.items():
                for nom, (x, y, l, h) in textes.items():
                    sombre, clair = extremes(images[titre], (x, y, x + l, y + h))
                    c = contraste(sombre, clair)
                    if c < 4.5:
                        fautes.append("%s, %s window, %s: contrast %.2f:1 between %s and %s"
                                      % (schema, titre, nom, c, sombre, clair))
            for nom, (x, y, l, h) in list(CHAMPS.items()) + list(TEXTES.items()):
                interieur = (x + 3, y + 3, x + l - 3 - (22 if nom in ("EDITFREQUENCE", "EDITMAXIMAL", "COMBOSEX") else 0),
                             y + h - 3) if nom in CHAMPS else (x, y, x + l, y + h)
                sombre, clair = extremes(image, interieur)
                c = contraste(sombre, clair)
                if c < 4.5:
                    fautes.append("%s, %s: contrast %.2f:1 between %s and %s" % (schema, nom, c, sombre, clair))
        for echelle in ECHELLES:
            image = photographier(programme, affichage, dossier, {}, echelle)
            for nom, champ in CHAMPS.items():
                manque = cotes_manquants(image, champ, echelle)
                if manque:
                    fautes.append("%d %%, %s: no border on the %s" % (round(echelle * 100), nom, ", ".join(manque)))
    except Echec as e:
        fautes.append(str(e))
    finally:
        processus.arreter()
        shutil.rmtree(dossier, ignore_errors=True)
    if fautes:
        print("FAIL:\n  " + "\n  ".join(fautes), file=sys.stderr)
        return 1
    print("PASS: every text keeps 4.5:1 under the three schemes and every field its four borders at every scale")
    return 0


if __name__ == "__main__":
    sys.exit(main())
