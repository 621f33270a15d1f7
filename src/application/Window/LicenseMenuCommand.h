// Help > License Agreement… on a document window: shows the licence window.
#pragma once

class CSVDocumentWindow;

void installLicenseMenuCommand(CSVDocumentWindow &window);
