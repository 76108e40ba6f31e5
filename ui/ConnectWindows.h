// SPDX-License-Identifier: MIT
#pragma once

class TfrmTemplate;
class TfrmTemplateResults;

// How the two windows talk: a Compute command that passes its checks shows the results
// window and hands it the report; "Return to Worksheet" shows the worksheet again.
void ConnectWindows(TfrmTemplate& worksheet, TfrmTemplateResults& resultsWindow);
