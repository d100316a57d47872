#!/usr/bin/env python3
"""Writes the register printout templates src/resources/rtf/RA.rtf (the whole register) and
RA2Pag.rtf (identification, chapters 1, 2a, 2b, 2c, 3 and 4a rows 01-17) from the row labels of
the chapter catalogue (src/chapters/*chapters.cpp). A4 landscape, the five years side by side.
It also writes the statistical form RAgr.rtf (A4 portrait).
Run from the repository root after a change of the catalogue's labels or of the layout."""
import re, sys, pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src" / "chapters"


def catalogue_rows():
    rows = {}
    for f in sorted(SRC.glob("*chapters.cpp")):
        text = f.read_text()
        for m in re.finditer(r'NewChapter\("(\w+)"', text):
            start = text.index("SetRows(", m.end())
            end = text.index("});", start)
            body = text[start:end]
            labels, cur, pending = [], None, False
            # string literals separated by commas; adjacent literals are joined
            for tok in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)|(//[^\n]*)', body):
                if tok.group(3):
                    continue
                if tok.group(2):
                    if cur is not None:
                        labels.append(cur)
                    cur = None
                    continue
                cur = (cur or "") + tok.group(1).replace('\\"', '"')
            if cur is not None:
                labels.append(cur)
            rows[m.group(1)] = [l.strip() for l in labels]
    return rows


ROWS = catalogue_rows()
PAGE_W = 16838 - 2 * 567  # usable width, twips


def esc(s):
    return s.replace("\\", "\\\\").replace("{", "\\{").replace("}", "\\}")


def code(n):
    return "%02d" % n


class Doc:
    def __init__(self):
        self.lines = []
        self.break_before = False

    def par(self, text, size=16, bold=False, center=False, space=40):
        self.lines.append("\\pard\\plain%s\\sb%d\\sa%d%s\\f0\\fs%d%s %s\\par" % (
            "\\pagebb" if self.break_before else "", space, space, "\\qc" if center else "", size,
            "\\b" if bold else "", text))
        self.break_before = False

    def page(self):
        self.break_before = True

    def row(self, cells, size=12, bold=False, header=False):
        """cells: list of (width, text[, align]); align l/c/r."""
        x = 0
        defs = []
        for c in cells:
            x += c[0]
            defs.append("\\clbrdrt\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5"
                        "\\clbrdrr\\brdrs\\brdrw5\\clvertalc\\cellx%d" % x)
        body = []
        for c in cells:
            align = c[2] if len(c) > 2 else "l"
            body.append("\\pard\\intbl\\q%s\\f0\\fs%d%s %s\\cell" % (align, size, "\\b" if bold else "", c[1]))
        self.lines.append("\\trowd\\trgaph40\\trleft0%s%s" % ("\\trhdr" if header else "", "".join(defs)))
        self.lines.append("{" + "".join(body) + "\\row}")

    def text(self):
        head = ("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1048"
                "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                "\\paperw16838\\paperh11906\\landscape\\margl567\\margr567\\margt567\\margb567\n"
                "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\n")
        return head + "\n".join(self.lines) + "\n}\n"


YEARS = ["Anul %d" % y for y in range(2010, 2015)]


def heading(d, title):
    d.par("\\b " + esc(title), size=18, space=60)


def yearly_table(d, title, chapter, label, parts, rows=None, label_w=3000):
    """parts: list of (header, lambda y, r: placeholder, align); repeated for each year."""
    heading(d, title)
    labels = ROWS[chapter]
    rows = rows or range(1, len(labels) + 1)
    ncol = len(parts) * 5
    w = (PAGE_W - label_w - 400) // ncol
    d.row([(label_w, "\\b " + label, "c"), (400, "Cod rand", "c")] +
          [(w * len(parts), y, "c") for y in YEARS], header=True, size=12)
    d.row([(label_w, "", "c"), (400, "", "c")] + [(w, p[0], "c") for _ in YEARS for p in parts], header=True,
          size=11)
    for r in rows:
        d.row([(label_w, esc(labels[r - 1])), (400, code(r), "c")] +
              [(w, p[1](y, code(r)), "r") for y in range(1, 6) for p in parts], size=11)


def identification(d):
    d.par("REGISTRUL AGRICOL pentru perioada 2010 - 2014", size=24, bold=True, center=True, space=80)
    d.row([(2600, "Judetul"), (3000, "#JUDET"), (2200, "Localitatea"), (3000, "#LOCALIT"),
           (1400, "Cod SIRUTA"), (1200, "#SIRUTA")], size=16)
    d.row([(2600, "Tipul registrului"), (3000, "#TIPRA"), (2200, "Volumul"), (3000, "#VOLUM"),
           (1400, "Pozitia"), (400, "#P1", "c"), (400, "#P2", "c"), (400, "#P3", "c")], size=16)
    d.par("")
    heading(d, "Tip 1 - Gospodarii cu domiciliul in localitate")
    d.row([(3600, "Capul gospodariei"), (12100, "#NUME1")], size=14)
    d.row([(3600, "Adresa: strada"), (3700, "#STR1"), (900, "nr."), (1400, "#NR1"), (900, "bl."), (1200, "#BL1"),
           (900, "sc."), (900, "#SC1"), (700, "et."), (700, "#ET1"), (700, "ap."), (700, "#AP1")], size=14)
    d.row([(3600, "Cod exploatatie"), (3000, "#CODE1"), (2200, "NIF"), (2500, "#CF2"), (2000, "CNP"),
           (2400, "#CUI1")], size=14)
    heading(d, "Tip 2 - Persoane cu domiciliul in alte localitati")
    d.row([(3600, "Judetul / Localitatea"), (4000, "#JUD2"), (8100, "#LOC2")], size=14)
    d.row([(3600, "Domiciliul"), (12100, "#DOM1")], size=14)
    heading(d, "Tip 3 - Unitati cu personalitate juridica care au activitate pe raza localitatii")
    d.row([(3600, "Denumirea"), (12100, "#NUME3")], size=14)
    d.row([(3600, "Judetul / Localitatea"), (4000, "#JUD3"), (5000, "#LOC3"), (1500, "SIRUTA"), (1600, "#SIRUTA3")],
          size=14)
    d.row([(3600, "Sediul: strada"), (3700, "#STR3"), (900, "nr."), (1400, "#NR3"), (900, "bl."), (1200, "#BL3"),
           (900, "sc."), (900, "#SC3"), (700, "et."), (700, "#ET3"), (700, "ap."), (700, "#AP3")], size=14)
    heading(d, "Tip 4 - Persoane juridice cu sediul in alte localitati")
    d.row([(3600, "Denumirea"), (12100, "#NUME4")], size=14)
    d.row([(3600, "Judetul / Localitatea"), (4000, "#JUD4"), (5000, "#LOC4"), (1500, "Cod exploatatie"),
           (1600, "#CODE4")], size=14)
    d.row([(3600, "Sediul: strada"), (3700, "#STR4"), (900, "nr."), (1400, "#NR4"), (900, "bl."), (1200, "#BL4"),
           (900, "sc."), (900, "#SC4"), (700, "et."), (700, "#ET4"), (700, "ap."), (700, "#AP4")], size=14)
    d.row([(3600, "Reprezentant"), (5000, "#NUMER"), (1500, "CUI / CNP"), (2200, "#CUI4"), (1500, "NIF"),
           (1900, "#CF4")], size=14)
    d.row([(3600, "Localitatea / SIRUTA"), (5000, "#LOCR"), (1500, "SIRUTA"), (5600, "#SIRUTAR")], size=14)
    d.row([(3600, "Adresa reprezentantului"), (12100, "#ADRESAR")], size=14)


def chapter1(d):
    heading(d, "Cap. 1 - Componenta gospodariei / exploatatiei agricole fara personalitate juridica")
    widths = [500, 4000, 1900, 600, 2800, 700, 1500, 3700]
    d.row(list(zip(widths, ["Nr.", "Numele si prenumele", "CNP", "Sex", "Legatura de rudenie cu capul "
                            "gospodariei", "Cod", "Data nasterii", "Mentiuni"], "cccccccc")), header=True,
          bold=True, size=13)
    for k in range(1, 15):
        d.row([(500, code(k), "c"), (4000, "#CAP1NUME%d#" % k), (1900, "#CAP1CNP%d#" % k, "c"),
               (600, "#CAP1SEX%d#" % k, "c"), (2800, "#CAP1DEN%d#" % k), (700, "#CAP1COD%d#" % k, "c"),
               (1500, "#CAP1DATN%d#" % k, "c"), (3700, "#CAP1MENT%d#" % k)], size=13)


def chapter2a(d):
    def ph(kind, j, r):
        return ".2%s%s%d]" % ("" if j == 1 else str(j), kind, r)

    heading(d, "Cap. 2 a) - Terenuri aflate in proprietate")
    labels = ROWS["2a"]
    label_w = 2800
    w = (PAGE_W - label_w - 350) // 30
    d.row([(label_w, "\\b Categoria de teren", "c"), (350, "Cod", "c")] + [(w * 6, y, "c") for y in YEARS],
          header=True, size=12)
    d.row([(label_w, ""), (350, "")] + [(w * 2, t, "c") for _ in YEARS for t in ("Total", "in localitate",
                                                                                  "in alte loc.")],
          header=True, size=10)
    d.row([(label_w, ""), (350, "")] + [(w, t, "c") for _ in range(15) for t in ("ha", "ari")], header=True,
          size=10)
    for r in range(1, 19):
        cells = [(label_w, esc(labels[r - 1])), (350, code(r), "c")]
        for j in range(1, 16):
            cells += [(w, ph("H", j, r), "r"), (w, ph("A", j, r), "r")]
        d.row(cells, size=10)


def chapter2b(d):
    heading(d, "Cap. 2 b) - Identificarea pe parcele a terenurilor aflate in proprietate (anul curent)")
    widths = [2300, 500, 650, 800, 650, 800, 1900, 1500, 2400, 1000, 3200]
    d.row([(widths[0], "Denumirea parcelei / tarlalei", "c"), (widths[1], "Cod rand", "c"),
           (widths[2] + widths[3], "Intravilan", "c"), (widths[4] + widths[5], "Extravilan", "c"),
           (widths[6], "Nr. topografic al parcelei", "c"), (widths[7], "Nr. cadastral", "c"),
           (widths[8], "Categoria de folosinta", "c"), (widths[9], "Bloc fizic", "c"),
           (widths[10], "Mentiuni (act de proprietate)", "c")], header=True, bold=True, size=12)
    d.row([(widths[0], ""), (widths[1], "")] + [(widths[2], "ha", "c"), (widths[3], "ari", "c"),
                                                (widths[4], "ha", "c"), (widths[5], "ari", "c")] +
          [(w, "") for w in widths[6:]], header=True, size=11)
    for n in range(1, 15):
        names = [".C2BA%d." % n, ".C2BB%d." % n, ".C2BHI%d." % n, ".C2BAI%d." % n, ".C2BHE2%d." % n,
                 ".C2BAE2%d." % n, ".C2B3%d." % n, ".C2B4%d." % n, ".C2B5%d." % n, ".C2B6%d." % n, ".C2B7%d." % n]
        aligns = "lcrrrrcclcl"
        d.row([(w, t, a) for w, t, a in zip(widths, names, aligns)], size=12)
    d.par("Parcelele care nu incap pe formular sunt pe foaia de continuare (Alonja).", size=12)


def chapter2c(d):
    heading(d, "Cap. 2 c) - Identificarea padurilor proprietate privata in raport cu grupa functionala si varsta")
    widths = [2800, 450, 1300, 1300] + [580] * 12
    d.row([(widths[0], "Proprietar", "c"), (widths[1], "Cod rand", "c"), (widths[2], "Unitatea de productie", "c"),
           (widths[3], "Unitatea amenajistica", "c"), (1160, "Suprafata totala", "c")] +
          [(1160, "Grupa II > 20 ani, " + y, "c") for y in YEARS], header=True, bold=True, size=11)
    d.row([(w, "") for w in widths[:4]] + [(580, t, "c") for _ in range(6) for t in ("ha", "ari")], header=True,
          size=10)
    for k in range(1, 15):
        cells = [(widths[0], ".C2CA%d." % k), (widths[1], ".C2CB%d." % k, "c"), (widths[2], ".C2C1%d." % k),
                 (widths[3], ".C2C2%d." % k)]
        for m in range(3, 9):
            cells += [(580, ".C2CH%d%d." % (m, k), "r"), (580, ".C2CA%d%d." % (m, k), "r")]
        d.row(cells, size=11)


def area_parts(prefix_h, prefix_a):
    return [("ha", lambda y, r, p=prefix_h: "%s%d%s." % (p, y, r)),
            ("ari", lambda y, r, p=prefix_a: "%s%d%s." % (p, y, r))]


def one_part(header, prefix):
    return [(header, lambda y, r, p=prefix: "%s%d%s." % (p, y, r))]


def pair_parts(h1, p1, h2, p2, odd_even=True):
    # year y: first value at 2y-1, second at 2y
    return [(h1, lambda y, r, p=p1: "%s%d%s." % (p, 2 * y - 1, r)),
            (h2, lambda y, r, p=p2: "%s%d%s." % (p, 2 * y, r))]


def build(full):
    d = Doc()
    identification(d)
    chapter1(d)
    d.page()
    chapter2a(d)
    chapter2b(d)
    d.page()
    chapter2c(d)
    yearly_table(d, "Cap. 3 - Modul de utilizare a suprafetelor agricole situate pe raza localitatii", "3",
                 "Categoria de folosinta", area_parts(".C3H", ".C3A"))
    d.page()
    yearly_table(d, "Cap. 4 a) - Suprafata arabila situata pe raza localitatii", "4a", "Cultura",
                 area_parts(".C4H", ".C4A"), rows=None if full else range(1, 18))
    if full:
        d.page()
        yearly_table(d, "Cap. 4 b) - Suprafata cultivata in sere si solarii (mp)", "4b", "Cultura",
                     one_part("mp", ".C4B"))
        yearly_table(d, "Cap. 4 c) - Suprafata cultivata cu legume in gradinile familiale (mp)", "4c", "Cultura",
                     one_part("mp", ".C4C"))
        d.page()
        yearly_table(d, "Cap. 5 a) - Numarul pomilor razleti pe raza localitatii", "5a", "Specia",
                     [("pomi pe rod", lambda y, r: ".PR%d%s." % (y, r)),
                      ("pomi tineri", lambda y, r: ".PT%d%s." % (y, r))])
        d.page()
        yearly_table(d, "Cap. 5 b) - Suprafata plantatiilor pomicole si numarul pomilor", "5b", "Specia",
                     [("ha", lambda y, r: ".BH%d%s." % (2 * y - 1, r)), ("ari", lambda y, r: ".BA%d%s." % (2 * y - 1, r)),
                      ("nr. pomi", lambda y, r: ".BB%d%s." % (2 * y, r))])
        yearly_table(d, "Cap. 5 c) - Alte plantatii pomicole aflate in teren agricol", "5c", "Specia",
                     area_parts(".C5CH", ".C5CA"))
        yearly_table(d, "Cap. 5 d) - Vii, pepiniere viticole si hameisti", "5d", "Specia",
                     area_parts(".C5DH", ".C5DA"))
        d.page()
        yearly_table(d, "Cap. 6 - Suprafete efectiv irigate in camp", "6", "Specia", area_parts(".C6H", ".C6A"))
        d.page()
        yearly_table(d, "Cap. 7 - Animale domestice si/sau salbatice crescute in captivitate (capete, la inceputul "
                     "semestrului)", "7", "Specia / categoria", pair_parts("sem. I", ".C7S", "sem. II", ".C7S"))
        d.page()
        yearly_table(d, "Cap. 8 - Evolutia efectivelor de animale in cursul anului", "8", "Specia / categoria",
                     pair_parts("sem. I", ".C8S", "sem. II", ".C8S"))
        d.page()
        yearly_table(d, "Cap. 9 - Utilaje, instalatii pentru agricultura si silvicultura, mijloace de transport",
                     "9", "Denumirea", one_part("bucati", ".C9"))
        d.page()
        yearly_table(d, "Cap. 10 a) - Aplicarea ingrasamintelor, amendamentelor si pesticidelor", "10a",
                     "Denumire", pair_parts("ha", ".C10H", "kg", ".C10K"))
        fam = ["Total supraf. ha", "Total cant. kg", "Azotoase ha", "Azotoase kg", "Fosfatice ha", "Fosfatice kg",
               "Potasice ha", "Potasice kg"]
        yearly_table(d, "Cap. 10 b) - Utilizarea ingrasamintelor chimice (total si azotoase)", "10b", "Cultura",
                     [(fam[p - 1], lambda y, r, p=p: ".C10B%d%d%s." % (y, p, r)) for p in (1, 2, 3, 4)])
        yearly_table(d, "Cap. 10 b) - Utilizarea ingrasamintelor chimice (fosfatice si potasice)", "10b", "Cultura",
                     [(fam[p - 1], lambda y, r, p=p: ".C10B%d%d%s." % (y, p, r)) for p in (5, 6, 7, 8)])
        d.page()
        yearly_table(d, "Cap. 11 - Cladiri si anexe gospodaresti (suprafete in mp)", "11", "Denumire",
                     one_part("valoare", ".C11"))
        heading(d, "Cap. 12 - Schimbari ale situatiei juridice a terenurilor")
        d.par(".OBS1.", size=14)
        heading(d, "Cap. 13 - Mentiuni speciale")
        d.par(".OBS2.", size=14)
    return d.text()


out = ROOT / "src" / "resources" / "rtf"
out.mkdir(parents=True, exist_ok=True)
(out / "RA.rtf").write_text(build(True), encoding="ascii")
(out / "RA2Pag.rtf").write_text(build(False), encoding="ascii")
print({k: len(v) for k, v in ROWS.items()})


def statistical_form():
    """The yearly form "R.AGR." (src/resources/rtf/RAgr.rtf), A4 portrait: positions, chapter 9
    machinery and five kinds of farm buildings, each in three columns by register type."""
    d = Doc()
    width = 11906 - 2 * 850
    # The RTF engine takes the body from the first "\\pard" line on: a plain paragraph first.
    d.par("Formular R.AGR.", size=14, space=0)
    d.row([(width // 2, "Unitatea administrativ-teritoriala: [UAT]"), (width // 4, "Cod fiscal: [CF]"),
           (width - width // 2 - width // 4, "Anul [AN]")], size=16)
    d.row([(width // 2, "Judetul: [JUDET]"), (width - width // 2, "Cod judet: [CS]")], size=16)
    d.par("")
    d.par("RAPORT STATISTIC R.AGR.", size=24, bold=True, center=True, space=60)
    d.par("privind datele din registrul agricol pentru anul [AN]", size=18, center=True, space=40)
    cols = ["Gospodarii cu domiciliul in localitate", "Persoane cu domiciliul in alte localitati",
            "Unitati cu personalitate juridica"]
    label_w, code_w = width - 500 - 3 * 1700, 500
    heading(d, "I. Numarul pozitiilor inscrise in registrul agricol")
    d.row([(label_w, "Tipul registrului", "c"), (code_w, "Cod", "c"), (1700 * 3, "Numar pozitii", "c")],
          header=True, bold=True, size=14)
    for i, (name, ph) in enumerate(zip(cols, ["[001]", "[002]", "[003]"]), start=1):
        d.row([(label_w, name), (code_w, "%03d" % i, "c"), (1700 * 3, ph, "r")], size=14)
    d.page()
    heading(d, "II. Utilaje, instalatii pentru agricultura si silvicultura, mijloace de transport (bucati)")
    d.row([(label_w, "Denumirea", "c"), (code_w, "Cod rand", "c")] + [(1700, c, "c") for c in cols], header=True,
          bold=True, size=12)
    d.row([(label_w, "A", "c"), (code_w, "B", "c")] + [(1700, str(i), "c") for i in (1, 2, 3)], header=True, size=12)
    for n, label in enumerate(ROWS["9"], start=1):
        d.row([(label_w, esc(label)), (code_w, code(n), "c")] + [(1700, "[C%dL%d]" % (t, n), "r") for t in (1, 2, 3)],
              size=12)
    d.page()
    heading(d, "III. Cladiri si anexe gospodaresti (suprafata construita, mp)")
    d.row([(label_w, "Denumirea", "c"), (code_w, "Cod rand", "c")] + [(1700, c, "c") for c in cols], header=True,
          bold=True, size=12)
    for k in range(1, 6):
        d.row([(label_w, esc(ROWS["11"][12 + k - 1])), (code_w, code(k), "c")] +
              [(1700, "[C%dR%d]" % (t, k), "r") for t in (1, 2, 3)], size=12)
    d.par("")
    d.par("Primar, ......................................          Secretar, ......................................",
          size=16, space=200)
    text = d.text().replace("\\paperw16838\\paperh11906\\landscape\\margl567\\margr567\\margt567\\margb567",
                            "\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850")
    return text.replace("\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906", "\\sectd\\pgwsxn11906\\pghsxn16838")


(out / "RAgr.rtf").write_text(statistical_form(), encoding="ascii")
