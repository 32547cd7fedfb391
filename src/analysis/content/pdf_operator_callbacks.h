// The content-stream operator callbacks of the page parser. Each receives the scanner, for its
// operands, and the parser, as the scan's context.
#pragma once

#include "analysis/content/pdf_content_scanner.h"

// These functions share the PDFOperatorCallback signature, so they can be entered in a
// PDFOperatorTable; info must point to a PDFParser.
void beginTextCallback(PDFContentScanner& scanner, void* info);
void endTextCallback(PDFContentScanner& scanner, void* info);
// Takes a font name and a size; an unknown name leaves no current font.
void setFontCallback(PDFContentScanner& scanner, void* info);
void showTextArrayCallback(PDFContentScanner& scanner, void* info);
void showTextCallback(PDFContentScanner& scanner, void* info);
// Takes word spacing, character spacing and the string, in that order; both spacings stay set
// afterwards.
void nextLineShowTextWithSpacingCallback(PDFContentScanner& scanner, void* info);
void nextLineShowTextCallback(PDFContentScanner& scanner, void* info);
// This setter and the four after it take one number and have no effect while the parser has no
// text transform.
void setCharSpaceCallback(PDFContentScanner& scanner, void* info);
void setLeadingCallback(PDFContentScanner& scanner, void* info);
void setTextRizeCallback(PDFContentScanner& scanner, void* info);
void setWordSpaceCallback(PDFContentScanner& scanner, void* info);
void setHorizontalScaleCallback(PDFContentScanner& scanner, void* info);
void moveTextPositionCallback(PDFContentScanner& scanner, void* info);
void moveTextPositionSetLeadingCallback(PDFContentScanner& scanner, void* info);
void setTextMatrixCallback(PDFContentScanner& scanner, void* info);
void nextLineCallback(PDFContentScanner& scanner, void* info);
void concatMatrixCallback(PDFContentScanner& scanner, void* info);
// Looks the name up among the images first, then hands it to the parser as a form.
void paintXObjectCallback(PDFContentScanner& scanner, void* info);
void saveGraphicsStateCallback(PDFContentScanner& scanner, void* info);
void restoreGraphicsStateCallback(PDFContentScanner& scanner, void* info);
void beginMarkedContentCallback(PDFContentScanner& scanner, void* info);
void beginMarkedContentWithPropertiesCallback(PDFContentScanner& scanner, void* info);
void endMarkedContentCallback(PDFContentScanner& scanner, void* info);
