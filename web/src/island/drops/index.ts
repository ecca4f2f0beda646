// The drop flow, the island page's one way in: files dragged onto the island
// or picked in the file dialog, swallowed by the drop animation and attached to
// the next chat question. The page wires the flow into its controller and adds
// its two views, the drop area ("upload") and the upload progress ("uploading").
export { buildDropArea } from "./drop-area";
export { createDropFlow } from "./drop-scene";
export { buildUploadProgress } from "./upload-progress";
