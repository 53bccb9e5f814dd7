# kestrel_embed_resources(<target> <folder>)
#
# Packs <folder> into a resource archive with mv_data_packer and links it into <target> as
# constant data under the symbols the archive reader looks for: gSectionResVdatData (first
# byte), gSectionResVdatEnd (one past the last) and gSectionResVdatSize (32-bit length).
# The archive is rebuilt whenever a file below the folder changes, is added or is removed.
function(kestrel_embed_resources target folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(archive ${out_dir}/res.vdat)
  set(assembly ${out_dir}/res_vdat.S)

  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND mv_data_packer ${folder} ${archive}
    DEPENDS mv_data_packer ${inputs}
    COMMENT "Packing resources of ${target}"
    VERBATIM)

  # The assembler includes the archive whole, so no compiler has to read megabytes of array
  # text. ASM sources bypass ccache, whose hash could not see a changed archive.
  file(CONFIGURE OUTPUT ${assembly} CONTENT [=[
	.section .rodata.kestrel_resources,"a",@progbits
	.balign 16
	.globl gSectionResVdatData
	.type gSectionResVdatData, @object
gSectionResVdatData:
	.incbin "@archive@"
	.globl gSectionResVdatEnd
	.type gSectionResVdatEnd, @object
gSectionResVdatEnd:
	.balign 4
	.globl gSectionResVdatSize
	.type gSectionResVdatSize, @object
	.size gSectionResVdatSize, 4
gSectionResVdatSize:
	.long gSectionResVdatEnd - gSectionResVdatData
	.section .note.GNU-stack,"",@progbits
]=] @ONLY)
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${archive})

  add_library(${target}_resources OBJECT ${assembly})
  add_dependencies(${target}_resources ${target}_resources_pack)
  add_custom_target(${target}_resources_pack DEPENDS ${archive})
  target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()
