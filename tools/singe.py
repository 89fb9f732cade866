#!/usr/bin/python3
"""Monkey test of KORVELIN: the sanitizer build of the real program on a private X server
with a window manager and a private print server whose queue is the default printer,
driven by random clicks, keys and texts over its three windows. Started by tools/singe, inside its own D-Bus session (dbus-run-session).

It fails on a sanitizer report, a crash, a hang (the wave strip of the main window stops
moving for 2 s while events are being sent) or a message box other than the expected ones.
It never consents to quitting; should the program end anyway, it is started again.
"""

import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi
from PIL import ImageGrab

# Texts of the message boxes the program may show while the monkey plays, by caption.
QUESTION_QUITTER = "Voulez-vous vraiment quitter le programme ?           "
QUESTION_IMPRIMER = "Imprimer le contenu de la fiche en cours ?         "
ERREUR_DATE = "Valeur d'entrée incorrecte. Utiliser Echap pour abandonner les modifications."
BOITES_ATTENDUES = {
    ("Confirmation", QUESTION_QUITTER),
    ("Confirmation", QUESTION_IMPRIMER),
    ("KORVELIN 1.0", ERREUR_DATE),
}
TITRE_PRINCIPAL = "KORVELIN 1.0"
TITRES_SECONDAIRES = {"FormuleForm", " A propos"}

LARGEUR_ECRAN, HAUTEUR_ECRAN = 1280, 1024
BANDE = (0, 492, 792, 502)  # the wave strip in the main window's client area
DELAI_BLOCAGE = 2.0          # seconds without a change of the strip that make a hang
DELAI_DEMARRAGE = 60.0       # the sanitizer build starts in a few seconds; a loaded machine is slower

# The main window's buttons (client coordinates of their middles) and spin fields.
BOUTONS = {"Valider": (705, 184), "Annuler": (705, 222), "Imprimer": (705, 260),
           "Formules": (705, 298), "A propos": (705, 336), "Quitter": (705, 374)}
SPINS = [(312, 230, 105, 20), (312, 280, 105, 20)]
CHAMPS = [(364, 119), (364, 143), (364, 167)]  # name, first name, date of birth
TOUCHES = ["Tab", "shift+Tab", "Return", "Escape", "space", "Up", "Down", "Left", "Right", "Home",
           "End", "BackSpace", "Delete", "Page_Up", "Page_Down", "alt+o", "alt+n", "ctrl+a",
           "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+z", "shift+Home", "shift+End", "Menu", "F1", "Insert"]
TOUCHES += list("0123456789/") + ["slash", "minus", "plus", "comma", "period"]
ALPHABET = "0123456789//  --++,.$xXabcdefgzAZéèçàÉœ€µ§²\u202f\u00a0日本"


class Echec(Exception):
    pass


def executer(*args, env=None, delai=10, entree=None):
    try:
        r = subprocess.run(args, env=env, capture_output=True, timeout=delai, input=entree)
        return r.returncode, r.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, ""


class Bureau:
    """Xvfb and openbox, started with their own display number and configuration."""

    def __init__(self, dossier):
        lecture, ecriture = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ecriture), "-screen", "0", f"{LARGEUR_ECRAN}x{HAUTEUR_ECRAN}x24",
             "-nolisten", "tcp", "-dpi", "96", "-noreset"],
            pass_fds=(ecriture,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ecriture)
        numero = b""
        fin = time.time() + 15
        while not numero.endswith(b"\n") and time.time() < fin:
            morceau = os.read(lecture, 16)
            if not morceau:
                break
            numero += morceau
        os.close(lecture)
        if not numero.endswith(b"\n"):
            raise Echec("Xvfb did not report a display")
        self.affichage = ":" + numero.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.affichage, XDG_CONFIG_HOME=os.path.join(dossier, "config"))
        self.env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fin = time.time() + 15
        while time.time() < fin:
            if " = " in executer("xprop", "-display", self.affichage, "-root", "_NET_WORKAREA")[1]:
                return
            time.sleep(0.05)
        raise Echec("openbox did not take the screen")

    def arreter(self):
        for p in (self.openbox, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KORVPDF.PPD"
*Manufacturer: "Korvelin"
*Product: "(PDF file)"
*ModelName: "Korvelin PDF file"
*ShortNickName: "Korvelin PDF file"
*NickName: "Korvelin PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
"""


class Impression:
    """A private cupsd whose one queue, writing PDF files, is the default printer."""

    FILE = "Korvelin_Singe"

    def __init__(self, dossier):
        self.dossier = d = os.path.join(dossier, "cups")
        for sous in ("etc", "spool/tmp", "cache", "state", "log", "out"):
            os.makedirs(os.path.join(d, sous), exist_ok=True)
        # Filters run as user lp: the run's folder (0755) and these are traversable.
        self.prise = os.path.join(d, "state", "cups.sock")
        with open(os.path.join(d, "etc", "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {d}/etc\nRequestRoot {d}/spool\nTempDir {d}/spool/tmp\nCacheDir {d}/cache\n"
                    f"StateDir {d}/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                    f"ErrorLog {d}/log/error_log\nAccessLog {d}/log/access_log\nPageLog {d}/log/page_log\n"
                    f"Printcap {d}/state/printcap\nFileDevice Yes\nUser lp\nGroup lp\nSystemGroup root\n")
        with open(os.path.join(d, "etc", "cupsd.conf"), "w") as f:
            f.write(f"Listen {self.prise}\nLogLevel warn\nBrowsing No\nBrowseLocalProtocols none\n"
                    "DefaultShared No\nWebInterface No\nDefaultAuthType None\nErrorPolicy abort-job\n"
                    "MaxJobs 0\nPreserveJobHistory No\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
        with open(os.path.join(d, "etc", "korvelin.ppd"), "w") as f:
            f.write(PPD)
        self.cupsd = subprocess.Popen(
            ["/usr/sbin/cupsd", "-f", "-c", f"{d}/etc/cupsd.conf", "-s", f"{d}/etc/cups-files.conf"],
            stdin=subprocess.DEVNULL, stdout=open(f"{d}/log/cupsd.out", "w"), stderr=subprocess.STDOUT)
        self.env = dict(os.environ, CUPS_SERVER=self.prise)
        self.env.pop("LPDEST", None)
        self.env.pop("PRINTER", None)
        fin = time.time() + 15
        while not os.path.exists(self.prise) and time.time() < fin:
            if self.cupsd.poll() is not None:
                raise Echec("cupsd ended at start-up: " + open(f"{d}/log/cupsd.out").read())
            time.sleep(0.02)
        for commande in (["lpadmin", "-p", self.FILE, "-E", "-v", f"file://{d}/out/page.pdf",
                          "-P", f"{d}/etc/korvelin.ppd"], ["lpadmin", "-d", self.FILE]):
            code, _ = executer(*commande, env=self.env, delai=30)
            if code != 0:
                raise Echec("cannot set up the print queue: " + " ".join(commande))

    def pages(self):
        try:
            with open(os.path.join(self.dossier, "log", "page_log")) as f:
                return sum(1 for _ in f)
        except FileNotFoundError:
            return 0

    def arreter(self):
        if self.cupsd.poll() is None:
            self.cupsd.terminate()
            try:
                self.cupsd.wait(5)
            except subprocess.TimeoutExpired:
                self.cupsd.kill()


class Programme:
    def __init__(self, chemin, env, dossier):
        self.chemin, self.dossier = chemin, dossier
        self.rapports = os.path.join(dossier, "rapports")
        os.makedirs(self.rapports, exist_ok=True)
        runtime = os.path.join(dossier, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(env, QT_QPA_PLATFORM="xcb", LANG="fr_FR.UTF-8", XDG_RUNTIME_DIR=runtime,
                        ASAN_OPTIONS=f"detect_leaks=0:abort_on_error=1:log_path={self.rapports}/asan",
                        UBSAN_OPTIONS=f"print_stacktrace=1:halt_on_error=1:log_path={self.rapports}/ubsan")
        self.env.pop("LC_ALL", None)
        self.processus = None
        self.principale = None
        self.lancements = 0

    def lancer(self):
        self.lancements += 1
        sortie = open(os.path.join(self.dossier, f"korvelin-{self.lancements}.out"), "w")
        self.processus = subprocess.Popen([self.chemin], env=self.env, stdin=subprocess.DEVNULL,
                                          stdout=sortie, stderr=subprocess.STDOUT)
        fin = time.time() + DELAI_DEMARRAGE
        while time.time() < fin:
            if self.processus.poll() is not None:
                raise Echec(f"the program ended at start-up with code {self.processus.returncode}")
            for w in self.fenetres():
                if w["nom"] == TITRE_PRINCIPAL and (w["l"], w["h"]) == (792, 566):
                    self.principale = w["id"]
                    return
            time.sleep(0.1)
        raise Echec("the main window did not appear")

    def fenetres(self):
        code, sortie = executer("xdotool", "search", "--onlyvisible", "--pid", str(self.processus.pid),
                                env=self.env)
        liste = []
        for ident in sortie.split():
            code, g = executer("xdotool", "getwindowgeometry", "--shell", ident, env=self.env)
            if code != 0:
                continue
            v = dict(l.split("=", 1) for l in g.split() if "=" in l)
            code, nom = executer("xdotool", "getwindowname", ident, env=self.env)
            liste.append({"id": ident, "nom": nom.rstrip("\n"), "x": int(v["X"]), "y": int(v["Y"]),
                          "l": int(v["WIDTH"]), "h": int(v["HEIGHT"])})
        return liste

    def rss_mo(self):
        try:
            with open(f"/proc/{self.processus.pid}/status") as f:
                for ligne in f:
                    if ligne.startswith("VmRSS:"):
                        return int(ligne.split()[1]) / 1024
        except FileNotFoundError:
            pass
        return 0.0

    def rapports_sanitizer(self):
        return [os.path.join(self.rapports, n) for n in sorted(os.listdir(self.rapports))]

    def arreter(self):
        if self.processus and self.processus.poll() is None:
            self.processus.terminate()
            try:
                self.processus.wait(10)
            except subprocess.TimeoutExpired:
                self.processus.kill()
                self.processus.wait()


class Veille(threading.Thread):
    """Samples the visible part of the wave strip every 50 ms, apart from the monkey's own pace,
    and keeps the longest time it stayed the same; more than DELAI_BLOCAGE is a hang."""

    def __init__(self, affichage):
        super().__init__(daemon=True)
        self.affichage = affichage
        self.verrou = threading.Lock()
        self.colonnes = self.lignes = None
        self.derniere = None
        self.depuis = time.time()
        self.plus_longue_pause = 0.0
        self.blocage = None
        self.changements = 0
        self.action = ""          # what the monkey did last, for the report of the longest pause
        self.contexte_pause = ""
        self.fin = False

    def regarder(self, colonnes, lignes):
        with self.verrou:
            if (colonnes, lignes) != (self.colonnes, self.lignes):
                self.colonnes, self.lignes = colonnes, lignes
                self.derniere, self.depuis = None, time.time()

    def oublier(self):
        self.regarder(None, None)

    def run(self):
        while not self.fin:
            with self.verrou:
                colonnes, lignes = self.colonnes, self.lignes
            if colonnes:
                empreinte = hashlib.md5()
                try:
                    for a, b in colonnes:
                        image = ImageGrab.grab(bbox=(max(a, 0), lignes[0], min(b, LARGEUR_ECRAN), lignes[1]),
                                               xdisplay=self.affichage)
                        empreinte.update(image.tobytes())
                except OSError:
                    empreinte.update(b"?")
                maintenant = time.time()
                with self.verrou:
                    if (colonnes, lignes) == (self.colonnes, self.lignes):
                        valeur = empreinte.hexdigest()
                        if valeur != self.derniere:
                            self.changements += 1
                            if self.derniere is not None and maintenant - self.depuis > self.plus_longue_pause:
                                self.plus_longue_pause = maintenant - self.depuis
                                self.contexte_pause = self.action
                            self.derniere, self.depuis = valeur, maintenant
                        elif maintenant - self.depuis > DELAI_BLOCAGE and self.blocage is None:
                            self.blocage = maintenant - self.depuis
            time.sleep(0.05)


class Singe:
    def __init__(self, programme, affichage, graine):
        self.p, self.affichage = programme, affichage
        self.hasard = random.Random(graine)
        self.evenements = 0
        self.boites = {}
        self.veille = Veille(affichage)
        self.veille.start()

    def xdo(self, *args):
        self.evenements += 1
        self.veille.action = " ".join(args)
        executer("xdotool", *args, env=self.p.env)

    def clic(self, x, y, bouton=1, double=False):
        self.xdo("mousemove", str(x), str(y), "click", "--repeat", "2" if double else "1", str(bouton))

    def touche(self, nom):
        self.xdo("key", "--clearmodifiers", nom)

    def texte(self, longueur):
        texte = "".join(self.hasard.choice(ALPHABET) for _ in range(longueur))
        self.xdo("type", "--delay", "5", texte)

    def lire_boite(self):
        """The caption and text of the message box on screen, as the accessibility bus shows them."""
        fin = time.time() + 5
        while time.time() < fin:
            try:
                bureau = pyatspi.Registry.getDesktop(0)
                for i in range(bureau.childCount):
                    application = bureau.getChildAtIndex(i)
                    if application is None or application.name != "korvelin":
                        continue
                    for j in range(application.childCount):
                        fenetre = application.getChildAtIndex(j)
                        if fenetre.getRoleName() not in ("alert", "dialog") \
                                or not fenetre.getState().contains(pyatspi.STATE_SHOWING):
                            continue
                        textes = [fenetre.getChildAtIndex(k).name for k in range(fenetre.childCount)
                                  if fenetre.getChildAtIndex(k).getRoleName() == "label"]
                        if textes:
                            return fenetre.name, textes[0]
            except Exception:  # an object that went away while it was read
                pass
            time.sleep(0.05)
        return None

    def repondre(self, boite):
        lu = self.lire_boite()
        if lu is None:
            if any(w["id"] == boite["id"] for w in self.p.fenetres()):
                raise Echec(f"cannot read the message box '{boite['nom']}'")
            return  # it was closing: the answer already given reached it
        # The caption as the window system shows it; the accessible name of a box that has
        # just opened may still be empty.
        titre, texte = boite["nom"], lu[1]
        if (titre, texte) not in BOITES_ATTENDUES:
            raise Echec(f"unexpected message box: caption {titre!r}, text {texte!r}")
        self.boites[texte.strip()] = self.boites.get(texte.strip(), 0) + 1
        if texte == QUESTION_QUITTER:
            self.touche(self.hasard.choice(["Escape", "alt+n"]))  # never consents
        elif texte == QUESTION_IMPRIMER:
            self.touche(self.hasard.choice(["Return", "alt+o", "Escape", "alt+n"]))
        else:
            self.touche("Return")

    def attendre_pret(self):
        """Sends nothing until the program animates its wave strip freely: its start-up, which
        builds the hidden windows after the first paint, is over."""
        fin = time.time() + DELAI_DEMARRAGE
        while time.time() < fin:
            self.couverture(self.p.fenetres())
            avant = self.veille.changements
            time.sleep(0.5)
            if self.veille.changements - avant >= 6:  # about every 80 ms at least
                self.veille.oublier()
                self.veille.blocage = None
                return
        raise Echec("the program does not animate its wave strip after its start")

    def couverture(self, fenetres):
        """Tells the watch which columns of the wave strip no other window of the program covers."""
        principale = next((w for w in fenetres if w["id"] == self.p.principale), None)
        if principale is None:
            self.veille.regarder(None, None)
            return
        x0, y0 = principale["x"] + BANDE[0], principale["y"] + BANDE[1]
        x1, y1 = principale["x"] + BANDE[2], principale["y"] + BANDE[3]
        colonnes = [(x0, x1)]
        for w in fenetres:
            if w["id"] == self.p.principale or w["y"] >= y1 or w["y"] + w["h"] <= y0:
                continue
            nouvelles = []
            for a, b in colonnes:
                if w["x"] > a:
                    nouvelles.append((a, min(b, w["x"])))
                if w["x"] + w["l"] < b:
                    nouvelles.append((max(a, w["x"] + w["l"]), b))
            colonnes = [(a, b) for a, b in nouvelles if b - a >= 8]
        self.veille.regarder(colonnes or None, (y0, y1))

    def agir_principale(self, w):
        ox, oy = w["x"], w["y"]
        h = self.hasard.random()
        if h < 0.25:
            nom = self.hasard.choice(list(BOUTONS))
            x, y = BOUTONS[nom]
            self.clic(ox + x + self.hasard.randint(-60, 60), oy + y + self.hasard.randint(-14, 14))
        elif h < 0.37:
            x, y, l, ht = self.hasard.choice(SPINS)
            px, py = ox + x + l - self.hasard.randint(2, 12), oy + y + self.hasard.choice([4, ht - 5])
            if self.hasard.random() < 0.3:  # held: the repeat timer runs
                self.evenements += 1
                executer("xdotool", "mousemove", str(px), str(py), "mousedown", "1", env=self.p.env)
                time.sleep(self.hasard.uniform(0.2, 1.5))
                executer("xdotool", "mouseup", "1", env=self.p.env)
            else:
                self.clic(px, py)
        elif h < 0.52:
            self.clic(ox + self.hasard.randint(0, w["l"] - 1), oy + self.hasard.randint(0, w["h"] - 1),
                      double=self.hasard.random() < 0.1)
        elif h < 0.57:
            self.clic(ox + self.hasard.randint(0, w["l"] - 1), oy + self.hasard.randint(0, w["h"] - 1), bouton=3)
        elif h < 0.65:
            x, y = self.hasard.choice(CHAMPS)
            self.clic(ox + x + self.hasard.randint(-50, 50), oy + y)
            self.texte(self.hasard.randint(1, 12))
        elif h < 0.88:
            # One key at a time: a key may open a question, which the next one must not answer.
            self.touche(self.hasard.choice(TOUCHES))
        else:
            self.texte(self.hasard.randint(1, 20))

    def agir_secondaire(self, w):
        if self.hasard.random() < 0.2:
            self.clic(w["x"] + self.hasard.randint(0, w["l"] - 1), w["y"] + self.hasard.randint(0, w["h"] - 1), 3)
        elif self.hasard.random() < 0.6:
            self.clic(w["x"] + self.hasard.randint(0, w["l"] - 1), w["y"] + self.hasard.randint(0, w["h"] - 1))
        else:
            self.touche(self.hasard.choice(TOUCHES))

    def agir_menu(self, w):
        if self.hasard.random() < 0.5:
            self.touche("Escape")
        else:
            self.clic(w["x"] + self.hasard.randint(0, w["l"] - 1), w["y"] + self.hasard.randint(0, w["h"] - 1))

    def pas(self):
        if self.veille.blocage is not None:
            raise Echec(f"hang: the wave strip has not moved for {self.veille.blocage:.1f} s")
        fenetres = self.p.fenetres()
        self.couverture(fenetres)
        boites = [w for w in fenetres if w["id"] != self.p.principale and w["nom"] in ("Confirmation", TITRE_PRINCIPAL)]
        if boites:
            self.repondre(boites[-1])
            return
        secondaires = [w for w in fenetres if w["nom"] in TITRES_SECONDAIRES]
        autres = [w for w in fenetres if w["id"] != self.p.principale and w["nom"] not in TITRES_SECONDAIRES]
        if autres:  # a popup: an edit menu or the sex list
            self.agir_menu(autres[-1])
        elif secondaires:
            self.agir_secondaire(secondaires[-1])
        else:
            principale = next((w for w in fenetres if w["id"] == self.p.principale), None)
            if principale:
                self.agir_principale(principale)


def main():
    parametres = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parametres.add_argument("programme")
    parametres.add_argument("--secondes", type=float, default=60)
    parametres.add_argument("--graine", type=int, default=None)
    parametres.add_argument("--garder", help="keep the run's folder (logs, sanitizer reports) here")
    a = parametres.parse_args()
    # Stopped from outside, it still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    graine = a.graine if a.graine is not None else random.randrange(1 << 30)
    dossier = tempfile.mkdtemp(prefix="korvelin-singe-", dir="/tmp")
    os.chmod(dossier, 0o755)
    bureau = impression = programme = accessibilite = None
    singe = None
    resultat = 0
    debut = time.time()
    rss_debut = rss_fin = 0.0
    raison = ""
    try:
        bureau = Bureau(dossier)
        impression = Impression(dossier)
        env = dict(bureau.env, CUPS_SERVER=impression.prise, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # The accessibility bus, on which the message boxes' texts are read.
        accessibilite = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        env.pop("LPDEST", None)
        env.pop("PRINTER", None)
        programme = Programme(a.programme, env, dossier)
        programme.lancer()
        time.sleep(1.0)
        rss_debut = programme.rss_mo()
        singe = Singe(programme, bureau.affichage, graine)
        singe.attendre_pret()
        debut = time.time()
        while time.time() - debut < a.secondes:
            if programme.rapports_sanitizer():
                raise Echec("sanitizer report")
            code = programme.processus.poll()
            if code is not None:
                if code != 0:
                    raise Echec(f"the program ended with code {code}")
                # It ended, the monkey having answered Oui by chance (a key typed just as the
                # question opened) or the window system having closed it: start it again.
                programme.lancer()
                singe.attendre_pret()
                continue
            singe.pas()
        rss_fin = programme.rss_mo()
        time.sleep(0.5)
        if programme.rapports_sanitizer():
            raise Echec("sanitizer report")
    except Echec as e:
        raison = str(e)
        resultat = 1
        if programme and programme.processus:
            rss_fin = programme.rss_mo()
    finally:
        try:
            if programme:
                programme.arreter()
                time.sleep(0.5)
            minutes = (time.time() - debut) / 60
            rapports = programme.rapports_sanitizer() if programme else []
            print(f"singe: seed {graine}, {singe.evenements if singe else 0} events in {minutes:.1f} minutes, "
                  f"{programme.lancements if programme else 0} start(s), "
                  f"{impression.pages() if impression else 0} page(s) printed, "
                  f"RSS {rss_debut:.0f} MB at start, {rss_fin:.0f} MB at the end, "
                  f"{len(rapports)} sanitizer report(s), longest pause of the wave strip "
                  f"{singe.veille.plus_longue_pause if singe else 0:.2f} s"
                  + (f" (after: xdotool {singe.veille.contexte_pause})" if singe and singe.veille.contexte_pause else ""))
            if singe:
                for texte, n in sorted(singe.boites.items()):
                    print(f"singe:   {n:5d} x box {texte!r}")
            for r in rapports:
                print(f"singe: --- {r}\n" + open(r, errors="replace").read()[:6000])
            if resultat:
                print(f"singe: FAILED: {raison}")
                if programme:
                    sortie = os.path.join(dossier, f"korvelin-{programme.lancements}.out")
                    if os.path.exists(sortie):
                        print("singe: program output (end):\n" + open(sortie, errors="replace").read()[-4000:])
            if a.garder:
                shutil.copytree(dossier, a.garder, dirs_exist_ok=True,
                                ignore=lambda _, noms: [n for n in noms if n.endswith(".sock")])
        finally:
            if accessibilite and accessibilite.poll() is None:
                accessibilite.terminate()
                accessibilite.wait()
            if impression:
                impression.arreter()
            if bureau:
                bureau.arreter()
            shutil.rmtree(dossier, ignore_errors=True)
    return resultat


if __name__ == "__main__":
    sys.exit(main())
