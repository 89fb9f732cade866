#!/usr/bin/python3
"""What a blind user hears of KORVELIN, through the desktop's screen reader itself.

Starts Orca in French on a private X server with openbox, inside a private D-Bus session with its
own accessibility bus; speech-dispatcher speaks through its generic output module with a shell
command that appends each utterance to a file. The real program is started without
QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as on a desktop, and driven by keys alone (xdotool). Each case of
the table sends its keys, then looks for its patterns, in order, in what was spoken since the case
began.

Usage: tst_bureauorca.py PROGRAM [--transcription FILE]. A missing Orca, speech-dispatcher, bus or
server fails the test. An Orca that, started twice, never says its first words skips it (exit
code 77): nothing was learnt about the program. With --transcription, every utterance of the run
is copied to FILE, case by case.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tst_bureauaccessibilite import (DELAI, Echec, Processus, attendre, bus_pret,  # noqa: E402
                                     demarrer_x, mourir_avec_le_parent)

FIN = None  # in a case's patterns: the program has ended
CALME = 1.2  # seconds without a new utterance after which Orca is taken to have said it all
ATTENTE_MOTIFS = 10  # seconds granted to words still missing once Orca has paused
# The inner session's exit code when the screen reader fell silent (no first words, or a case
# where it said nothing at all): its own fault, not the program's, and the test is run once more.
SILENCE = 3
MUET = 4    # the same before the program was even started: Orca never said its first words
IGNORE = 77  # ctest's skip (SKIP_RETURN_CODE)


class OrcaMuet(Echec):
    """Orca said nothing once started, before the program was."""


# ---------------------------------------------------------------------------------------------
# Cases: a name, the keys (xdotool key names, "type:TEXT" for typed text), then the patterns
# (regular expressions) that must be found, in this order, in what Orca says after the keys.
# They run one after the other on the same program, from its start-up.

CAS = [
    ("start-up: the window and the focused Valider",
     [],
     [r"KORVELIN", r"Valider"]),
    ("Tab reaches the heart rate, spoken with its value and unit",
     ["Tab"],
     [r"Fréquence cardiaque", r"65 bats/min"]),
    ("Up steps the heart rate and speaks it",
     ["Up"],
     [r"66 bats/min"]),
    ("typed digits set the heart rate",
     ["type:72"],
     [r"72 bats/min"]),
    ("Tab reaches the QT, spoken with its value and unit",
     ["Tab"],
     [r"Intervalle QT maximal mesuré", r"400 ms"]),
    ("Page Up steps the QT by ten steps",
     ["Prior"],
     [r"500 ms"]),
    ("typed digits set the QT",
     ["type:430"],
     [r"430 ms"]),
    ("Valider speaks the class and the Fridericia value",
     ["shift+Tab", "shift+Tab", "Return"],
     [r"Valider", r"QT long ; FRIDERICIA 456,94 ms"]),
    ("the sex list speaks the sex on focus",
     ["shift+Tab"],
     [r"Sexe", r"Masculin"]),
    ("a change of sex speaks the sex, the class and the Fridericia value",
     ["Down"],
     [r"Féminin ; QT normal ; FRIDERICIA 456,94 ms"]),
    ("a focused result is spoken whole, with its unit, to its last character",
     ["alt+q", "Tab", "Tab", "Tab"],
     [r"Intervalle RR, ms lecture seule texte\.\n833,333333333333 sélectionné\.$"]),
    ("Alt+F puts the focus on the heart rate",
     ["alt+f"],
     [r"Fréquence cardiaque.* 72 bats/min"]),
    ("Alt+Q puts the focus on the QT",
     ["alt+q"],
     [r"Intervalle QT maximal mesuré.* 430 ms"]),
    ("the formulas window says its six values and how to close it",
     ["alt+f", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Return"],
     [r"Formules bouton", r"Formules", r"Intervalle QT corrigé : BAZETT \d+,\d+ ; FRIDERICIA 456,94 ; HODGES",
      r"SAGIE \d+,\d+ ; Pour fermer la fenêtre : touche Menu ou clic droit"]),
    ("the Menu key closes it and the focus comes back to its button",
     ["Menu"],
     [r"Formules bouton"]),
    ("the about window says its makers, its addresses and how to close it",
     ["Tab", "Tab", "Return"],
     [r"A propos bouton", r"A propos",
      r"L'équipe KORVELIN ; Site Web : \S+ ; E mail : \S+@\S+ ; Pour fermer la fenêtre : touche Menu ou clic droit"]),
    ("the Menu key closes it and the focus comes back to its button",
     ["Menu"],
     [r"A propos bouton"]),
    ("Imprimer asks before printing",
     ["shift+Tab", "shift+Tab", "shift+Tab", "Return"],
     [r"Imprimer bouton", r"Confirmation"]),
    ("the print's outcome is said, and the PDF offered",
     ["Return"],
     [r"alerte", r"imprimé", r"Enregistrer le rapport au format PDF \?"]),
    ("Quitter asks before leaving",
     ["Escape", "alt+f", "shift+Tab", "Tab", "Tab", "Tab", "Tab", "Return"],
     [r"Quitter bouton", r"Voulez-vous vraiment quitter le programme"]),
    ("Oui ends the program",
     ["Return"],
     [FIN]),
]

# Then the program started before Orca, as when Orca is started with a key once the program is
# open: the desktop had no assistive technology when the program joined the bus.
CAS_ORCA_APRES = [
    ("Orca started after the program hears the spin fields in the Tab cycle",
     ["Tab"],
     [r"Fréquence cardiaque", r"65 bats/min"]),
    ("and the class after Valider",
     ["shift+Tab", "Return"],
     [r"Valider bouton", r"QT normal ; FRIDERICIA 410,82 ms"]),
]


# ---------------------------------------------------------------------------------------------
# The private desktop around Orca.

def ecrire(chemin, texte):
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "w", encoding="utf-8") as f:
        f.write(texte)


def preparer_parole(dossier, journal):
    """speech-dispatcher's configuration: a generic module that appends each text to `journal`."""
    configuration = os.path.join(dossier, "config", "speech-dispatcher")
    ecrire(os.path.join(configuration, "speechd.conf"),
           'AddModule "journal" "sd_generic" "journal.conf"\n'
           'DefaultModule "journal"\n'
           'DefaultLanguage "fr"\n'
           'AudioOutputMethod "alsa"\n'  # no sound card: the module plays nothing
           'AudioALSADevice "null"\n'
           'LogLevel 1\n'
           'Timeout 0\n')
    ecrire(os.path.join(configuration, "modules", "journal.conf"),
           "GenericExecuteSynth \"printf '%%s\\\\n' \\'$DATA\\' >> %s\"\n" % journal +
           'GenericDelimiters "\u00a7"\n'  # a sign the program never shows: one line an utterance
           'GenericMaxChunkLength 2000\n'
           'AddVoice "fr" "MALE1" "fr"\n'
           'GenericLanguage "fr" "fr" "utf-8"\n')


def preparer_francais(dossier):
    """A French locale of the run's own, for a machine that has none: Orca speaks role names in it."""
    locales = os.path.join(dossier, "locales")
    os.makedirs(locales)
    r = subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(locales, "fr_FR.UTF-8")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode not in (0, 1):  # 1: warnings only
        raise Echec("localedef fr_FR.UTF-8 failed: %s" % r.stderr.decode(errors="replace"))
    return locales


def preparer_orca(dossier):
    """Orca's settings: speech-dispatcher, French, nothing spoken but what the program gives."""
    reglages = os.path.join(dossier, "orca")
    ecrire(os.path.join(reglages, "user-settings.conf"), """{
    "general": {
        "speechServerFactory": "orca.speechdispatcherfactory",
        "speechServerInfo": null,
        "enableTutorialMessages": false,
        "enableSound": false,
        "enableEchoByCharacter": false,
        "enableKeyEcho": false,
        "enablePrintableKeys": false,
        "enableModifierKeys": false,
        "enableFunctionKeys": false,
        "enableActionKeys": false,
        "enableNavigationKeys": false,
        "enableDiacriticalKeys": false,
        "enableEchoByWord": false,
        "speakMultiCaseStringsAsWords": false,
        "verbalizePunctuationStyle": 3,
        "onlySpeakDisplayedText": false,
        "enableBraille": false,
        "enableSpeech": true,
        "activeProfile": ["Default", "default"],
        "startingProfile": ["Default", "default"],
        "profile": ["Default", "default"]
    },
    "keybindings": {},
    "pronunciations": {},
    "profiles": {
        "default": {
            "profile": ["Default", "default"],
            "pronunciations": {},
            "keybindings": {}
        }
    }
}
""")
    return reglages


class Ecoute:
    """What Orca said, read from the speech log."""

    def __init__(self, journal):
        self.journal = journal
        self.marque = 0

    def lignes(self):
        try:
            with open(self.journal, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def depuis_la_marque(self):
        return self.lignes()[self.marque:]

    def marquer(self):
        self.marque = len(self.lignes())

    def attendre_le_calme(self, delai=8):
        """Returns once nothing new was said for CALME seconds (and something was, within `delai`)."""
        fin = time.monotonic() + delai
        vu = len(self.lignes())
        calme_depuis = time.monotonic()
        while time.monotonic() < fin:
            time.sleep(0.1)
            n = len(self.lignes())
            if n != vu:
                vu, calme_depuis = n, time.monotonic()
            elif time.monotonic() - calme_depuis >= CALME and n > self.marque:
                return
        return


def trouver_dans_l_ordre(lignes, motifs):
    """The first pattern that is not found after the previous one's place, or None."""
    texte = "\n".join(lignes)
    place = 0
    for motif in motifs:
        m = re.compile(motif).search(texte, place)
        if not m:
            return motif
        place = m.end()
    return None


def touches(suite):
    for touche in suite:
        if touche.startswith("type:"):
            subprocess.run(["xdotool", "type", "--delay", "150", touche[5:]], check=True)
        else:
            subprocess.run(["xdotool", "key", touche], check=True)
        time.sleep(0.4)


class Session:
    def __init__(self, programme, dossier, transcription):
        self.programme = programme
        self.dossier = dossier
        self.processus = Processus()
        self.journal = os.path.join(dossier, "paroles.txt")
        self.ecoute = Ecoute(self.journal)
        self.transcription = transcription
        self.korvelin = None

    def environnement(self):
        # Every LC_ variable goes, not LC_ALL alone: Python started under a locale this machine
        # lacks sets LC_CTYPE=C.UTF-8 for its children, and Orca would then speak English's way.
        e = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        e.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        e.pop("QT_ACCESSIBILITY", None)
        e.update({"LANG": "fr_FR.UTF-8", "LANGUAGE": "fr", "QT_QPA_PLATFORM": "xcb",
                  "QT_LOGGING_RULES": "qt.qpa.*=false", "GSETTINGS_BACKEND": "memory"})
        return e

    def demarrer_bus(self):
        for outil in ("xdotool", "openbox", "/usr/libexec/at-spi-bus-launcher"):
            if not shutil.which(outil):
                raise Echec(outil + " is missing (packages xdotool, openbox, at-spi2-core)")
        self.processus.lancer(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processus.lancer(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        attendre(bus_pret, "the accessibility bus")

    def demarrer_orca(self):
        if not shutil.which("orca"):
            raise Echec("orca is missing (package orca)")
        if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_generic"):
            raise Echec("speech-dispatcher's generic module is missing (package speech-dispatcher)")
        self.ecoute.marquer()
        self.orca = self.processus.lancer(
            ["orca", "--replace", "-u", preparer_orca(self.dossier),
             "--debug-file=" + os.path.join(self.dossier, "orca.log")],
            env=self.environnement(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Orca greets the desktop once it has joined the bus and its speech works.
        try:
            attendre(lambda: self.ecoute.depuis_la_marque(), "Orca's first words")
        except Echec as e:
            raise OrcaMuet(str(e)) from e
        self.ecoute.attendre_le_calme()

    def demarrer_programme(self):
        self.korvelin = self.processus.lancer([self.programme], env=self.environnement())
        attendre(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^KORVELIN 1.0$"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0, "the main window")

    def arreter_orca(self):
        # Orca alone, not the speech server it started; it takes its time over a SIGTERM.
        os.kill(self.orca.pid, signal.SIGKILL)
        self.orca.wait(DELAI)
        # What Orca told the bus stays told: the desktop says no assistive technology is active.
        for propriete in ("ScreenReaderEnabled", "IsEnabled"):
            subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                            "string:" + propriete, "variant:boolean:false"],
                           check=True, stdout=subprocess.DEVNULL)

    def noter(self, titre, lignes):
        if self.transcription:
            with open(self.transcription, "a", encoding="utf-8") as f:
                f.write("## %s\n" % titre)
                for ligne in lignes:
                    f.write("    %s\n" % ligne)

    def cas(self, nom, suite, motifs):
        touches(suite)
        self.ecoute.attendre_le_calme()
        fin = FIN in motifs
        motifs = [m for m in motifs if m is not FIN]
        # A pause longer than the calm (a window that a loaded machine opens late) is not the end
        # of what Orca says: what is missing is waited for, up to ATTENTE_MOTIFS.
        limite = time.monotonic() + ATTENTE_MOTIFS
        lignes = self.ecoute.depuis_la_marque()
        manque = trouver_dans_l_ordre(lignes, motifs)
        while manque is not None and time.monotonic() < limite:
            time.sleep(0.2)
            lignes = self.ecoute.depuis_la_marque()
            manque = trouver_dans_l_ordre(lignes, motifs)
        if manque is None:
            self.ecoute.attendre_le_calme(CALME * 2)
            lignes = self.ecoute.depuis_la_marque()
        self.noter(nom, lignes)
        self.ecoute.marquer()
        if fin:
            try:
                self.korvelin.wait(DELAI)
            except subprocess.TimeoutExpired:
                return "%s: the program did not end" % nom
            if self.korvelin.returncode != 0:
                return "%s: the program ended with %s" % (nom, self.korvelin.returncode)
        elif self.korvelin.poll() is not None:
            return "%s: the program ended with %s" % (nom, self.korvelin.returncode)
        if manque:
            return "%s: %r not heard after %r; Orca said:\n      %s" % (
                nom, manque, motifs[:motifs.index(manque)], "\n      ".join(lignes) or "(nothing)")
        return None


def arreter_ceux_du_dossier(dossier):
    """Stops what still runs from this run's folder: speech-dispatcher, started on demand by Orca,
    leaves its session and would outlive the test, with its output module."""
    marque = dossier.encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if marque in f.read():
                    os.kill(int(pid), signal.SIGTERM)
        except (OSError, ProcessLookupError):
            pass


def dans_la_session(programme, dossier, transcription):
    session = Session(programme, dossier, transcription)
    fautes = []
    try:
        session.demarrer_bus()
        session.demarrer_orca()
        session.demarrer_programme()
        for nom, suite, motifs in CAS:
            faute = session.cas(nom, suite, motifs)
            if faute:
                fautes.append(faute)
                if "Orca said:\n      (nothing)" in faute:
                    return fautes  # fallen silent: the cases after it would only wait
        session.arreter_orca()
        session.demarrer_programme()
        time.sleep(1)  # the program settled on the bus before the screen reader comes
        session.demarrer_orca()
        for nom, suite, motifs in CAS_ORCA_APRES:
            faute = session.cas(nom, suite, motifs)
            if faute:
                fautes.append(faute)
                if "Orca said:\n      (nothing)" in faute:
                    return fautes
    finally:
        session.processus.arreter()
    return fautes


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if len(sys.argv) >= 4 and sys.argv[1] == "--dans-la-session":
        mourir_avec_le_parent()
        try:
            fautes = dans_la_session(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
        except Echec as e:
            print("FAIL: " + str(e), file=sys.stderr)
            return MUET if isinstance(e, OrcaMuet) else 1
        if fautes:
            print("FAIL:\n  " + "\n  ".join(fautes), file=sys.stderr)
            return SILENCE if any("Orca said:\n      (nothing)" in f for f in fautes) else 1
        print("PASS: Orca said what each case needs")
        return 0
    arguments = sys.argv[1:]
    transcription = None
    if "--transcription" in arguments:
        i = arguments.index("--transcription")
        transcription = os.path.abspath(arguments[i + 1])
        del arguments[i:i + 2]
        open(transcription, "w").close()
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    for outil in ("dbus-run-session", "localedef"):
        if not shutil.which(outil):
            print("FAIL: %s is missing (packages dbus, libc-bin)" % outil, file=sys.stderr)
            return 1
    code = session(arguments[0], transcription)
    if code in (SILENCE, MUET):
        # Orca on a loaded machine now and then stops speaking for good: once more, afresh. A
        # program that says the wrong words, or none, fails both times.
        print("Orca fell silent: the whole test once more", file=sys.stderr)
        if transcription:
            open(transcription, "w").close()
        code = session(arguments[0], transcription)
    if code == MUET:
        # Orca did not even greet the desktop, before the program was started, twice: this
        # machine cannot run the screen reader; nothing was learnt about the program.
        print("SKIP: Orca never spoke on this machine (twice within %d s of its start)" % DELAI, file=sys.stderr)
        return IGNORE
    return 1 if code == SILENCE else code


def session(programme, transcription):
    """One run of every case, in a private desktop of its own; the inner session's exit code."""
    processus = Processus()
    dossier = tempfile.mkdtemp(prefix="korvelin-orca-")
    os.chmod(dossier, 0o700)
    try:
        runtime = os.path.join(dossier, "run")
        os.makedirs(runtime, mode=0o700)
        environnement = dict(os.environ, DISPLAY=demarrer_x(processus), XDG_RUNTIME_DIR=runtime,
                             XDG_CONFIG_HOME=os.path.join(dossier, "config"),
                             XDG_DATA_HOME=os.path.join(dossier, "data"),
                             XDG_CACHE_HOME=os.path.join(dossier, "cache"),
                             HOME=dossier, LOCPATH=preparer_francais(dossier))
        preparer_parole(dossier, os.path.join(dossier, "paroles.txt"))
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                "--dans-la-session", os.path.abspath(programme), dossier]
                               + ([transcription] if transcription else []),
                               env=environnement, preexec_fn=mourir_avec_le_parent)
    except Echec as e:
        print("FAIL: " + str(e), file=sys.stderr)
        return 1
    finally:
        processus.arreter()
        arreter_ceux_du_dossier(dossier)
        if os.environ.get("KORVELIN_GARDER_ORCA"):
            print("kept: " + dossier, file=sys.stderr)
        else:
            shutil.rmtree(dossier, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())
