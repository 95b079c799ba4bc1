// One print of a run.
#pragma once
