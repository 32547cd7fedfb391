/*
 * Checks whether content marked with a given object shows under a document's optional content
 * settings. Each case writes a small PDF in memory, opens it with qpdf, builds a
 * PDFOptionalContent from the catalog and asks it about one object. The groups, membership
 * dictionaries and expressions are the same in every case; only the catalog changes, as it carries
 * the case's /OCProperties.
 */
#include "analysis/content/pdf_optional_content.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <map>
#include <string>
#include <vector>

#include "support/raw_pdf_writer.h"

namespace {

TEST(PDFOptionalContentTest, GroupsAndMembershipDictionariesShowByTheDefaultConfiguration) {
    struct Case {
        const char* name;
        // The catalog's /OCProperties; empty for none.
        std::string properties;
        // The object content is marked with, by number.
        int oc;
        bool visible;
    };
    // Groups 10 and 11; membership dictionaries and expressions from 20 on.
    std::map<int, std::string> objects = {
        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {10, "<< /Type /OCG /Name (a) >>"},
        {11, "<< /Type /OCG /Name (b) >>"},
        {20, "<< /Type /OCMD >>"},
        {21, "<< /Type /OCMD /OCGs [null 10 0 R 11 0 R] /P /AllOn >>"},
        {22, "<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOff >>"},
        {23, "<< /Type /OCMD /VE [/Not [/Or]] >>"},
        // An expression that names itself, twice over at every step.
        {24, "<< /Type /OCMD /VE 25 0 R >>"},
        {25, "[/Or 25 0 R 25 0 R]"},
        {26, "<< /Type /OCMD /VE [/And 10 0 R [/Bogus 11 0 R] (x)] >>"},
        {27, "<< /Type /OCMD /VE [/Or 11 0 R [/Not 11 0 R]] >>"},
        {28, "/OCG"},
        {29, "<< /Type /OCMD /OCGs 11 0 R /P /AllOn /VE [/And 10 0 R 10 0 R] >>"},
    };
    std::string deep = "10 0 R";
    // Forty negations cancel out, so working the expression through would give the state of group
    // 10. The case that uses it turns group 10 off, so a visible result can only come from giving
    // up at the limit.
    for (int i = 0; i < 40; ++i) {
        deep = "[/Not " + deep + "]";
    }
    objects[30] = "<< /Type /OCMD /VE " + deep + " >>";
    // Group 11 is off here and group 10 stays on by default, so object 29 tells policy and
    // expression apart: /AllOn over group 11 would hide, while the /And over group 10 shows.
    const std::string offB = "<< /OCGs [10 0 R 11 0 R] /D << /OFF [11 0 R] >> >>";
    const std::vector<Case> cases = {
        {"without optional content everything shows", "", 11, true},
        {"a group listed off", offB, 11, false},
        {"a group not listed", offB, 10, true},
        {"base state off: a group listed on", "<< /D << /BaseState /OFF /ON [10 0 R] >> >>", 10,
         true},
        {"base state off: a group not listed", "<< /D << /BaseState /OFF /ON [10 0 R] >> >>", 11,
         false},
        {"base state unchanged counts as on", "<< /D << /BaseState /Unchanged /OFF [10 0 R] >> >>",
         10, false},
        {"no configuration: every group on", "<< /OCGs [10 0 R 11 0 R] >>", 11, true},
        {"a membership without groups shows", offB, 20, true},
        {"all on, one off", offB, 21, false},
        {"all off, one on", offB, 22, false},
        {"a malformed expression shows", offB, 23, true},
        {"an expression naming itself ends and shows", offB, 24, true},
        {"operands that are no expression take no part", offB, 26, true},
        {"a group or its negation", offB, 27, true},
        {"not a dictionary", offB, 28, true},
        {"the expression decides over the policy", offB, 29, true},
        {"an expression nested past the limit shows", "<< /D << /OFF [10 0 R] >> >>", 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 1 is overwritten for each case, and without properties the key is left out
        // altogether, not written empty.
        objects[1] = "<< /Type /Catalog /Pages 2 0 R" +
                     (c.properties.empty() ? "" : " /OCProperties " + c.properties) + " >>";
        const std::string pdf = qm::test::writeRawPdf(objects, "/Root 1 0 R");
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        // qpdf reads from this buffer without copying it, so the string must outlive the QPDF
        // object; declaring it first ensures that.
        qpdf.processMemoryFile("optional", pdf.data(), pdf.size());
        const PDFOptionalContent optional(qpdf.getRoot());
        EXPECT_EQ(optional.isVisible(qpdf.getObjectByID(c.oc, 0)), c.visible);
    }
}

}  // namespace
