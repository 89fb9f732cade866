#!/usr/bin/python3
"""What a screen reader reads of KORVELIN, through the desktop's accessibility bus (AT-SPI).

Starts the real program on a private X server (Xvfb) inside a private D-Bus session with its own
accessibility bus, then, as an assistive technology does, walks the accessible tree of the main
window, of the formulas window and of the about window (each opened with the press action of its
button), checks every control's role, name and value against a table, presses Valider through the
bus and sees the chart's description change, and answers the quit question.

Usage: tst_bureauaccessibilite.py PROGRAM. A bus or a server that cannot start fails the test: it is
never skipped.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DELAI = 30.0  # seconds granted to anything the program has to do; a loaded machine is slow


class Echec(Exception):
    pass


def mourir_avec_le_parent():
    """Asks the calling process to stop when its parent ends, were the parent killed outright:
    no X server, bus or program outlives an aborted test. SIGTERM, so that a bus launcher
    stops its bus and this script stops what it started."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def session_orpheline():
    os.setsid()
    mourir_avec_le_parent()


def attendre(condition, quoi, delai=DELAI, pas=0.05, pompe=None):
    """Polls `condition` until it returns a true value, which is returned; fails after `delai`."""
    fin = time.monotonic() + delai
    while True:
        if pompe:
            pompe()
        valeur = condition()
        if valeur:
            return valeur
        if time.monotonic() > fin:
            raise Echec("timed out waiting for " + quoi)
        time.sleep(pas)


# ---------------------------------------------------------------------------------------------
# The private desktop: an X server and a folder of its own, then, inside the private D-Bus
# session, the accessibility bus and the program. The session's bus daemon starts services with
# the environment it was given, so DISPLAY and XDG_RUNTIME_DIR are set before it starts: a bus
# launcher it would start on its own then puts its socket in this run's folder too.

class Processus:
    def __init__(self):
        self.liste = []

    def lancer(self, arguments, **options):
        # A session of its own, so that stopping it stops what it started too.
        p = subprocess.Popen(arguments, preexec_fn=session_orpheline, **options)
        self.liste.append(p)
        return p

    def arreter(self):
        for p in reversed(self.liste):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, 15)
                except ProcessLookupError:
                    pass
        for p in reversed(self.liste):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, 9)
                p.wait()


def demarrer_x(processus):
    if not shutil.which("Xvfb"):
        raise Echec("Xvfb is missing (package xvfb)")
    # Xvfb picks a free display itself and writes its number on this pipe.
    lecture, ecriture = os.pipe()
    processus.lancer(["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-dpi", "96", "-noreset"],
                     pass_fds=(ecriture,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ecriture)
    numero = b""
    fin = time.monotonic() + DELAI
    while not numero.endswith(b"\n") and time.monotonic() < fin:
        morceau = os.read(lecture, 16)
        if not morceau:
            break
        numero += morceau
    os.close(lecture)
    if not numero.endswith(b"\n"):
        raise Echec("Xvfb did not start")
    return ":" + numero.decode().strip()


def bus_pret():
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.returncode == 0 and b"boolean true" in r.stdout


class Bureau:
    def __init__(self, programme):
        self.programme = programme
        self.processus = Processus()
        self.korvelin = None

    def demarrer_bus(self):
        for outil in ("xdotool", "dbus-send", "/usr/libexec/at-spi-bus-launcher"):
            if not shutil.which(outil):
                raise Echec(outil + " is missing (packages xdotool, dbus, at-spi2-core)")
        self.processus.lancer(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        attendre(bus_pret, "the accessibility bus")

    def demarrer_programme(self):
        environnement = dict(os.environ)
        environnement.pop("LC_ALL", None)
        environnement.update({
            "LANG": "fr_FR.UTF-8",  # the program's numbers and dates in French settings
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_LOGGING_RULES": "qt.qpa.*=false",
        })
        self.korvelin = self.processus.lancer([self.programme], env=environnement)

    def arreter(self):
        self.processus.arreter()


# ---------------------------------------------------------------------------------------------
# Reading the tree as a screen reader does.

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


def frais(objet):
    """The object with nothing the client library kept from an earlier read."""
    objet.clearCache()
    return objet


def texte(objet):
    try:
        t = objet.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, t.characterCount)


def valeur(objet):
    try:
        return objet.queryValue().currentValue
    except NotImplementedError:
        return None


def actions(objet):
    try:
        a = objet.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def agir(objet, nom):
    a = objet.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == nom:
            a.doAction(i)
            return
    raise Echec("%s %r has no action %r" % (objet.getRoleName(), objet.name, nom))


def montre(objet):
    import pyatspi
    return objet.getState().contains(pyatspi.STATE_SHOWING)


def etiquettes(objet):
    import pyatspi
    noms = []
    for relation in objet.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            noms += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return noms


def trouver(fenetre, role, nom):
    """The one showing object of this role and name in the window."""
    trouves = [o for o in descendants(fenetre) if o.getRole() == role and o.name == nom and montre(o)]
    if len(trouves) != 1:
        raise Echec("%d showing objects with role %s and name %r, expected 1" % (len(trouves), role, nom))
    return trouves[0]


def fenetre_de(application, role, nom):
    for o in enfants(application):
        if o.getRole() == role and o.name == nom and montre(o):
            return o
    return None


def arbre(objet, profondeur=0):
    """The tree as lines, for the report of a failure."""
    ligne = "  " * profondeur + "[%s] %r" % (objet.getRoleName(), objet.name)
    if objet.description:
        ligne += " description=%r" % objet.description
    v = valeur(objet)
    if v is not None:
        ligne += " value=%s" % v
    t = texte(objet)
    if t:
        ligne += " text=%r" % t
    lignes = [ligne]
    for enfant in enfants(objet):
        lignes += arbre(enfant, profondeur + 1)
    return lignes


class Verification:
    def __init__(self):
        self.fautes = []

    def egal(self, quoi, vu, attendu):
        if vu != attendu:
            self.fautes.append("%s: %r, expected %r" % (quoi, vu, attendu))

    def vrai(self, quoi, condition):
        if not condition:
            self.fautes.append(quoi)

    def lignes(self, fenetre, table):
        """Each row: role, name, what the value is read from, the value expected."""
        for role, nom, lecture, attendu in table:
            try:
                objet = frais(trouver(fenetre, role, nom))
            except Echec as e:
                self.fautes.append(str(e))
                continue
            if lecture == "text":
                self.egal("text of %r" % nom, texte(objet), attendu)
            elif lecture == "value":
                self.egal("value of %r" % nom, valeur(objet), attendu)
            elif lecture == "description":
                self.egal("description of %r" % nom, objet.description, attendu)
            elif lecture == "labelled-by":
                self.egal("label of %r" % nom, etiquettes(objet), attendu)
            elif lecture == "action":
                self.vrai("%r cannot be pressed" % nom, attendu in actions(objet))
            elif lecture is not None:
                raise ValueError(lecture)

    def nommes(self, fenetre, roles):
        """Every showing object of these roles has a name."""
        for o in descendants(fenetre):
            if o.getRole() in roles and montre(o):
                self.vrai("a showing %s has no name" % o.getRoleName(), o.name.strip() != "")

    def finir(self, fenetre):
        if self.fautes:
            raise Echec("\n  ".join(["what a screen reader reads is wrong:"] + self.fautes)
                        + "\nthe tree read:\n" + "\n".join(arbre(fenetre)))


# ---------------------------------------------------------------------------------------------

def clic_droit_au_milieu(fenetre):
    import pyatspi
    x, y, largeur, hauteur = fenetre.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + largeur // 2), str(y + hauteur // 2), "click", "3"],
                   check=True)


def tester(bureau):
    import pyatspi
    from gi.repository import GLib

    contexte = GLib.MainContext.default()

    def pomper():
        while contexte.iteration(False):
            pass

    # Listening to these changes is also what makes the program send them: the listener is in
    # place before the program starts, which reads the listeners once as it joins the bus.
    descriptions = []
    pyatspi.Registry.registerEventListener(
        lambda e: descriptions.append((e.source, e.source.description)),
        "object:property-change:accessible-description")
    jour_du_lancement = time.strftime("%d/%m/%Y")
    bureau.demarrer_programme()

    def application():
        if bureau.korvelin.poll() is not None:
            raise Echec("the program ended with %s" % bureau.korvelin.returncode)
        bureau_atspi = pyatspi.Registry.getDesktop(0)
        for app in enfants(bureau_atspi):
            if app.name == "korvelin":
                return app
        return None

    app = attendre(application, "the program on the accessibility bus", pompe=pomper)

    def principale():
        for o in enfants(app):
            if o.getRole() == pyatspi.ROLE_FRAME and o.name.strip() and montre(o):
                # The window with Valider, ready once the first Valider has filled the chart.
                vus = list(descendants(o))
                if any(c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.name == "Valider" for c in vus) and \
                        any(c.getRole() == pyatspi.ROLE_CHART and montre(c) and frais(c).description for c in vus):
                    return o
        return None

    fenetre = attendre(principale, "the main window with its chart filled", pompe=pomper)
    # The examination date is the day the program started, which midnight may have ended since.
    aujourdhui = jour_du_lancement
    for o in descendants(fenetre):
        if o.getRole() == pyatspi.ROLE_TEXT and o.name == "Date de l' examen" and \
                texte(o) == time.strftime("%d/%m/%Y"):
            aujourdhui = texte(o)

    R = pyatspi
    v = Verification()
    v.lignes(fenetre, [
        (R.ROLE_PUSH_BUTTON, "Valider", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "Annuler", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "Imprimer", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "Formules", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "A propos", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "Quitter", "action", "Press"),
        (R.ROLE_TEXT, "Nom", "text", "INTERVALLE"),
        (R.ROLE_TEXT, "Nom", "labelled-by", ["Nom"]),
        (R.ROLE_TEXT, "Prénom", "text", "Lorvane"),
        (R.ROLE_TEXT, "Date de naissance", "text", "14/04/1974"),
        (R.ROLE_TEXT, "Date de naissance", "description", "jj/mm/aaaa"),
        (R.ROLE_TEXT, "Date de l' examen", "text", aujourdhui),
        (R.ROLE_TEXT, "Date de l' examen", "description", "jj/mm/aaaa"),
        (R.ROLE_COMBO_BOX, "Masculin", "labelled-by", ["Sexe"]),
        (R.ROLE_SPIN_BUTTON, "Fréquence cardiaque, bats/min", "value", 65.0),
        (R.ROLE_SPIN_BUTTON, "Fréquence cardiaque, bats/min", "labelled-by", ["Fréquence cardiaque"]),
        (R.ROLE_SPIN_BUTTON, "Intervalle QT maximal mesuré, ms", "value", 400.0),
        (R.ROLE_TEXT, "Intervalle RR, ms", "text", "923,076923076923"),
        (R.ROLE_TEXT, "Formule de BAZETT, ms", "text", "416,333199893227"),
        (R.ROLE_TEXT, "Formule de FRIDERICIA, ms", "text", "410,816009849936"),
        (R.ROLE_TEXT, "Formule de HODGES, ms", "text", "408,75"),
        (R.ROLE_TEXT, "Formule de KARJALAINEN, ms", "text", "412,631578947368"),
        (R.ROLE_TEXT, "Formule de RAUTAHARJU, ms", "text", "412,424242424242"),
        (R.ROLE_TEXT, "Formule de SAGIE, ms", "text", "411,846153846154"),
        (R.ROLE_CHART, "Interprétation ECG", "description", "QT normal ; MESURE 400 ; CORRIGE 410,82"),
        (R.ROLE_IMAGE, "KORVELIN", None, None),
        (R.ROLE_LABEL, "Calcul de l' intervalle QT corrigé ", None, None),
    ])
    # The result fields and the examination date are read-only; the identity fields are not.
    for nom, lecture_seule in [("Nom", False), ("Prénom", False), ("Date de naissance", False),
                               ("Date de l' examen", True), ("Intervalle RR, ms", True),
                               ("Formule de BAZETT, ms", True), ("Formule de FRIDERICIA, ms", True),
                               ("Formule de HODGES, ms", True), ("Formule de KARJALAINEN, ms", True),
                               ("Formule de RAUTAHARJU, ms", True), ("Formule de SAGIE, ms", True)]:
        try:
            etat = frais(trouver(fenetre, R.ROLE_TEXT, nom)).getState()
            v.egal("read-only state of %r" % nom, etat.contains(R.STATE_READ_ONLY), lecture_seule)
        except Echec as e:
            v.fautes.append(str(e))
    # The contact link is a link to its address; the one below the client area is off screen.
    liens = [o for o in descendants(fenetre) if o.getRole() == R.ROLE_LINK]
    v.egal("links shown", len([l for l in liens if montre(l)]), 1)
    for lien in liens:
        v.egal("address of link %r" % lien.name, lien.description, "mailto:" + lien.name)
    v.nommes(fenetre, {R.ROLE_PUSH_BUTTON, R.ROLE_TEXT, R.ROLE_SPIN_BUTTON, R.ROLE_COMBO_BOX,
                       R.ROLE_CHART, R.ROLE_LINK, R.ROLE_IMAGE, R.ROLE_LABEL})
    # Decoration: the gradient panels and the wave are fillers without a name.
    for o in descendants(fenetre):
        if o.getRole() == R.ROLE_FILLER:
            v.egal("name of a filler", o.name, "")
    v.finir(fenetre)

    # The formulas window, opened by its button's press action.
    agir(trouver(fenetre, R.ROLE_PUSH_BUTTON, "Formules"), "Press")
    formules = attendre(lambda: fenetre_de(app, R.ROLE_DIALOG, "Formules"), "the formulas window", pompe=pomper)
    v = Verification()
    v.lignes(formules, [(R.ROLE_LABEL, nom, None, None) for nom in [
        "Intervalle QT corrigé", "Formule de BAZETT ", "QTc = QT mesuré / Racine carrée ( Intervalle RR )",
        "Formule de FRIDERICIA", "QTc = QT mesuré / Racine cubique ( Intervalle RR )", "Formule de HODGES",
        "QTc = QT mesuré + ( 1,75 x ( Fréquence - 60 ))", "Formule de KARJALAINEN", "Fréquence < 60 bats/min",
        "QTc = QT mesuré x 392 / ( 0,116 x ( Intervalle  RR ) + 277 )", "Fréquence > 59 bats/min",
        "QTc = QT mesuré x 392 / ( 0,156 x ( Intervalle  RR ) + 236 )", "Fréquence > 99 bats/min",
        "QTc = QT mesuré x 392 / ( 0,384 x ( Intervalle  RR ) + 99 )", "Formule de RAUTAHARJU",
        "QTc = QT mesuré + ( 410 - 656 / (1 + Fréquence / 100 ))", "Formule de SAGIE",
        "QTc = QT mesuré + ( 0,154 x ( 1000 - Intervalle RR ))",
        "L' intervalle QT est long lorsqu' il est > 440 ms chez l' homme > 460 ms chez la femme",
        "L' intervalle QT est court lorsqu' il est < 350 ms dans les 2 sexes"]] + [
        (R.ROLE_CHART, "Intervalle QT corrigé", "description",
         "BAZETT 416,33 ; FRIDERICIA 410,82 ; HODGES 408,75 ; KARJALAINEN 412,63 ; RAUTAHARJU 412,42 ; SAGIE 411,85"),
        (R.ROLE_IMAGE, "KORVELIN", None, None),
    ])
    v.nommes(formules, {R.ROLE_CHART, R.ROLE_LABEL, R.ROLE_IMAGE})
    v.finir(formules)
    clic_droit_au_milieu(formules)
    attendre(lambda: fenetre_de(app, R.ROLE_DIALOG, "Formules") is None, "the formulas window to close",
             pompe=pomper)

    # The about window: credits as labels, the fading line as the label of the line shown, links.
    agir(trouver(fenetre, R.ROLE_PUSH_BUTTON, "A propos"), "Press")
    propos = attendre(lambda: fenetre_de(app, R.ROLE_DIALOG, "A propos"), "the about window", pompe=pomper)
    v = Verification()
    v.lignes(propos, [
        (R.ROLE_LABEL, "Site Web :", None, None),
        (R.ROLE_LABEL, "E mail :", None, None),
        (R.ROLE_IMAGE, "KORVELIN", None, None),
    ])
    liens = {l.name: l for l in descendants(propos) if l.getRole() == R.ROLE_LINK and montre(l)}
    v.egal("links shown", len(liens), 2)
    for nom, lien in liens.items():
        v.vrai("link %r can be pressed" % nom, "Press" in actions(lien))
        cible = frais(lien).description
        v.vrai("link %r leads to %r, neither its web address nor its mail address" % (nom, cible),
               cible in (nom, "mailto:" + nom))
        v.egal("label of link %r" % nom, etiquettes(lien),
               ["E mail :"] if cible.startswith("mailto:") else ["Site Web :"])
    v.nommes(propos, {R.ROLE_LINK, R.ROLE_LABEL, R.ROLE_IMAGE})
    v.finir(propos)
    # The labels that hold a line of credits: the three fixed rows, and the fading line, whose name
    # follows the line it shows (one line each 1970 ms).
    def lignes_du_fader():
        return {frais(o).name for o in descendants(propos) if o.getRole() == R.ROLE_LABEL}
    avant = lignes_du_fader()
    attendre(lambda: lignes_du_fader() - avant, "the fading line to show another line", delai=10, pas=0.2,
             pompe=pomper)
    clic_droit_au_milieu(propos)
    attendre(lambda: fenetre_de(app, R.ROLE_DIALOG, "A propos") is None, "the about window to close",
             pompe=pomper)

    # Valider after a change of the QT, pressed through the bus: the chart's description changes
    # and the change is announced.
    graphique = trouver(fenetre, R.ROLE_CHART, "Interprétation ECG")
    qt = trouver(fenetre, R.ROLE_SPIN_BUTTON, "Intervalle QT maximal mesuré, ms")
    agir(qt, "Increase")
    attendre(lambda: valeur(frais(qt)) == 410.0, "the QT to read 410", pompe=pomper)
    pomper()
    del descriptions[:]
    agir(trouver(fenetre, R.ROLE_PUSH_BUTTON, "Valider"), "Press")
    attendu = "QT normal ; MESURE 410 ; CORRIGE 421,09"
    attendre(lambda: frais(graphique).description == attendu, "the chart to read %r" % attendu, pompe=pomper)
    attendre(lambda: [d for s, d in descriptions if s.name == "Interprétation ECG"],
             "the chart's description change to be announced", pompe=pomper)
    # Its last digits are the calculation's own tests' business.
    attendre(lambda: texte(frais(trouver(fenetre, R.ROLE_TEXT, "Formule de FRIDERICIA, ms"))).startswith("421,08641"),
             "the Fridericia field to be rewritten", pompe=pomper)

    # The quit question reads its message and its two buttons; "Non" keeps the program.
    agir(trouver(fenetre, R.ROLE_PUSH_BUTTON, "Quitter"), "Press")

    def question():
        for o in enfants(app):
            if o.name == "Confirmation" and montre(o):
                return o
        return None

    boite = attendre(question, "the quit question", pompe=pomper)
    v = Verification()
    v.vrai("the question's role is %s, not a dialog or an alert" % boite.getRoleName(),
           boite.getRole() in (R.ROLE_DIALOG, R.ROLE_ALERT))
    v.lignes(boite, [
        (R.ROLE_LABEL, "Voulez-vous vraiment quitter le programme ?           ", None, None),
        (R.ROLE_PUSH_BUTTON, "Oui", "action", "Press"),
        (R.ROLE_PUSH_BUTTON, "Non", "action", "Press"),
    ])
    v.finir(boite)
    agir(trouver(boite, R.ROLE_PUSH_BUTTON, "Non"), "Press")
    attendre(lambda: question() is None, "the question to close", pompe=pomper)
    if bureau.korvelin.poll() is not None:
        raise Echec("\"Non\" ended the program")

    agir(trouver(fenetre, R.ROLE_PUSH_BUTTON, "Quitter"), "Press")
    agir(trouver(attendre(question, "the quit question", pompe=pomper), R.ROLE_PUSH_BUTTON, "Oui"), "Press")
    attendre(lambda: bureau.korvelin.poll() is not None, "the program to end after \"Oui\"")
    if bureau.korvelin.returncode != 0:
        raise Echec("the program ended with %s" % bureau.korvelin.returncode)


def dans_la_session(programme):
    bureau = Bureau(programme)
    try:
        bureau.demarrer_bus()
        try:
            import pyatspi  # noqa: F401  (imported once the bus runs: it connects at import)
        except ImportError as e:
            raise Echec("pyatspi is missing (package python3-pyatspi): %s" % e)
        tester(bureau)
    finally:
        bureau.arreter()


def main():
    # Stopped from outside, the script still stops what it started (the finally clauses run).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) == 3 and sys.argv[1] == "--dans-la-session":
        mourir_avec_le_parent()
        try:
            dans_la_session(sys.argv[2])
        except Echec as e:
            print("FAIL: " + str(e), file=sys.stderr)
            return 1
        print("PASS: the accessible trees of the three windows and the dialog read as expected")
        return 0
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    if not shutil.which("dbus-run-session"):
        print("FAIL: dbus-run-session is missing (package dbus)", file=sys.stderr)
        return 1
    processus = Processus()
    dossier = tempfile.mkdtemp(prefix="korvelin-atspi-")
    os.chmod(dossier, 0o700)
    try:
        environnement = dict(os.environ, DISPLAY=demarrer_x(processus), XDG_RUNTIME_DIR=dossier)
        # A private session bus: nothing of the user's desktop, and runs side by side do not meet.
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                "--dans-la-session", os.path.abspath(sys.argv[1])], env=environnement,
                               preexec_fn=mourir_avec_le_parent)
    except Echec as e:
        print("FAIL: " + str(e), file=sys.stderr)
        return 1
    finally:
        processus.arreter()
        shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
